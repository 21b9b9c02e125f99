/*
 * Checks reading and verifying minisign keys and signatures against the real command-line tool,
 * and the strict base64 decoder by a table. The tool writes its files into a temporary folder, and
 * the parsed key and signature then go to verify together with the package bytes.
 */
#include "app/online/minisign.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testdir.h"

namespace {

// The span only borrows the string. A temporary made from a literal lives until the end of the
// full expression, long enough for the verify call it is passed to, but the span must not be kept.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Keys and signatures made by the minisign tool itself read and verify here,
// in both the prehashed and the legacy form.
TEST(Minisign, VerifiesWhatTheToolSigns) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  TestDir dir;
  const std::string d = dir.path.string();
  spit(dir / "pkg", "the package bytes");
  // -W makes a key without a password, so nothing waits for input, and -l asks for the legacy
  // form.
  const std::string script = "cd '" + d + "' && minisign -G -W -p key.pub -s key.sec >/dev/null 2>&1 && "
                             "minisign -S -s key.sec -m pkg -x pkg.minisig -t 'file:pkg' >/dev/null 2>&1 && "
                             "minisign -S -l -s key.sec -m pkg -x pkg.legacy >/dev/null 2>&1";
  ASSERT_EQ(std::system(script.c_str()), 0);
  auto key = minisign::parse_public_key(slurp(dir / "key.pub"));
  ASSERT_TRUE(key) << key.message();
  for (const char* name : {"pkg.minisig", "pkg.legacy"}) {
    auto sig = minisign::parse_signature(slurp(dir / name));
    ASSERT_TRUE(sig) << sig.message();
    EXPECT_TRUE(minisign::verify(*key, *sig, bytes("the package bytes"))) << name;
    EXPECT_FALSE(minisign::verify(*key, *sig, bytes("the package bytez"))) << name;
    // The trusted comment is covered by a second signature, so changing it must fail even though
    // the package still matches.
    auto forged = *sig;
    forged.trusted_comment += "x";
    EXPECT_EQ(minisign::verify(*key, forged, bytes("the package bytes")).message(),
              "The update's signature has an invalid trusted comment.");
  }
}

// Input must come in whole groups of four with padding, so "aGk" is refused where "aGk=" gives
// "hi". Empty text is refused too.
TEST(Minisign, Base64) {
  struct Row {
    std::string text;
    std::optional<std::string> decoded;
  } rows[] = {{"aGk=", "hi"}, {"aGkh", "hi!"}, {"aA==", "h"}, {"aGk", std::nullopt}, {"a*k=", std::nullopt},
              {"", std::nullopt}};
  for (const Row& row : rows) {
    auto out = minisign::base64_decode(row.text);
    EXPECT_EQ(out.has_value(), row.decoded.has_value()) << row.text;
    if (out && row.decoded) EXPECT_EQ(std::string(out->begin(), out->end()), *row.decoded);
  }
}

}  // namespace
