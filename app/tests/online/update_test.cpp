/*
 * Checks the updater from version comparison through download, signature check and installation to
 * the restart. A Fixture combines a fresh signing key, a local HTTPS server, an old program file
 * and a replaced restart step, and offer() sets what the server announces and serves.
 * install_update then asks the endpoint, reports progress to the host and replaces the target
 * file. One test instead runs a real restart in a child process, with its settings handed over
 * through the environment.
 */
#include "app/online/update.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <mutex>

#include "app/online/minisign.h"
#include "online/https_server.h"
#include "online/test_hosts.h"
#include "testdir.h"

namespace {

using online_test::HttpsServer;

// Base64 gives four characters for each started group of three bytes, and EVP_EncodeBlock also
// writes a closing zero byte. For 10 bytes that is 16 characters plus one; the resize drops the
// zero.
std::string b64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A signing key made for the test run, writing minisign's file formats.
struct Signer {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                          EVP_PKEY_free};
  // Eight raw bytes, the same for every Signer. Two signers thus differ only in their key, so a
  // package signed by the wrong one has to be caught by the signature itself and not by the id.
  std::string key_id = "\x01\x02\x03\x04\x05\x06\x07\x08";

  // Ed25519 takes no separate digest, hence the null digest argument, and it signs the whole
  // message in one call. The signature is always 64 bytes.
  std::string sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
    std::string sig(64, '\0');
    std::size_t len = sig.size();
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return sig;
  }
  // base64 of the public key file, as the build setting holds it.
  std::string pubkey() const {
    // The key line encodes 42 bytes: the two-letter algorithm mark, the 8-byte id and the 32-byte
    // public key. The comment line shows the id as a little-endian number, so its bytes appear
    // reversed. The whole file is then encoded once more.
    std::string raw(32, '\0');
    std::size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
    return b64("untrusted comment: minisign public key 0807060504030201\n" + b64("Ed" + key_id + raw) + "\n");
  }
  // base64 of the signature file; prehashed ("ED") unless `legacy`.
  std::string signature(std::string_view package, bool legacy = false) const {
    // The legacy form signs the package itself, the prehashed one its 64-byte BLAKE2b digest. The
    // mark written below has to agree with this choice, since a verifier uses it to decide what to
    // check.
    std::string signed_part(package);
    if (!legacy) {
      std::string digest(64, '\0');
      unsigned int n = 0;
      EVP_Digest(package.data(), package.size(), reinterpret_cast<unsigned char*>(digest.data()), &n,
                 EVP_blake2b512(), nullptr);
      signed_part = digest;
    }
    const std::string sig = sign(signed_part);
    const std::string trusted = "timestamp:1765000000\tfile:korvantile";
    // The second signature covers the first signature followed by the trusted comment, without its
    // "trusted comment: " label, and so ties the comment to this package.
    return b64("untrusted comment: signature from minisign secret key\n" + b64((legacy ? "Ed" : "ED") + key_id + sig) +
               "\ntrusted comment: " + trusted + "\n" + b64(sign(sig + trusted)) + "\n");
  }
};

// Keeps each event as its name, a space and the payload, so tests can compare whole lines in
// order. The lock covers recording only; tests read the list after install_update has returned.
class RecordingHost final : public host::Host {
 public:
  kv::Status emit(std::string_view event, std::string_view payload) override {
    std::lock_guard lock(mutex);
    events.push_back(std::string(event) + " " + std::string(payload));
    return {};
  }
  std::vector<std::string> window_labels() override { return {"main"}; }
  kv::Status request_close(std::string_view) override { return {}; }
  // Runs the work at once on the calling thread, as there is no main loop here.
  void post_to_main(std::function<void()> fn) override { fn(); }
  std::mutex mutex;
  std::vector<std::string> events;
};

// What the endpoint template in Fixture becomes once its three placeholders are filled in. It
// includes the current version, 1.2.9, so it has to change together with the version the default
// configuration reports.
const std::string endpoint_path = std::string("/api/update/linux/") + config::platform_arch() + "/1.2.9";

// Declaration order matters: target needs dir, and installation needs target. The restart callback
// holds a pointer to this object, so a Fixture must not be copied or moved.
struct Fixture {
  Signer signer;
  config::AppConfig app;
  HttpsServer server{online_test::hosts()};
  TestDir dir;
  std::string target = dir / "korvantile";
  std::vector<std::string> restarted;  // the programs started after an installation
  // Records the program instead of starting it, since a real restart would replace the test
  // process.
  update::Installation installation{target, [this](const std::string& program) {
                                      restarted.push_back(program);
                                      return kv::Status{};
                                    }};
  Fixture() {
    app.updater.endpoints = {"https://" + online_test::update_host() +
                             "/api/update/{{target}}/{{arch}}/{{current_version}}"};
    app.updater.pubkey = signer.pubkey();
    spit(target, "old program");
  }
  // The endpoint offers `version` with the package served by `package_route`.
  void offer(const std::string& version, const std::string& signature, const std::string& package_route,
             const std::string& notes = "null") {
    // The notes are inserted as raw JSON, so a text has to bring its own quotes, while the default
    // is a JSON null. Each call replaces the whole route table, both the answer and the package.
    const std::string release = R"({"version":")" + version + R"(","notes":)" + notes + R"(,"url":"https://)" +
                                online_test::update_host() + R"(/pkg","signature":")" + signature + "\"}";
    server.routes(R"({")" + endpoint_path + R"(":{"body":)" + json::to_json_compact(release) + R"(},"/pkg":)" +
                  package_route + "}");
  }
};

// The repeating alphabet makes 1000 known bytes, so a lost or swapped piece would show in the
// installed file.
std::string package_bytes() {
  std::string p;
  for (int i = 0; i < 1000; ++i) p.push_back(static_cast<char>('a' + i % 26));
  return p;
}

// Sends the package as 400, 400 and 200 bytes. The pauses keep the pieces apart, so that each
// gives its own progress event; without them several could arrive in one read. When not chunked,
// the answer announces its length.
std::string pieces_route(const std::string& package, bool chunked) {
  auto hex = [](std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += d[c >> 4], out += d[c & 15];
    return out;
  };
  return std::string(R"({"chunked":)") + (chunked ? "true" : "false") + R"(,"chunks":[{"hex":")" +
         hex(package.substr(0, 400)) + R"(","pause":0.15},{"hex":")" + hex(package.substr(400, 400)) +
         R"(","pause":0.15},{"hex":")" + hex(package.substr(800)) + R"("}]})";
}

// Parts compare as numbers, so 1.2.10 is newer than 1.2.9 although it sorts lower as text. A
// leading v is skipped, and a suffix such as -beta does not count, which makes 1.2.9-beta equal to
// 1.2.9. A version that cannot be read gives no answer at all, which differs from "not newer".
TEST(Update, VersionsCompareByNumbers) {
  struct Row {
    const char* offered;
    const char* current;
    std::optional<bool> newer;
  } rows[] = {{"1.2.10", "1.2.9", true}, {"v2.0", "1.2.9", true}, {"1.2.9", "1.2.9", false},
              {"1.2.9-beta", "1.2.9", false}, {"1.1.99", "1.2.9", false}, {"one", "1.2.9", std::nullopt},
              {"1..2", "1.2.9", std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(update::is_newer(row.offered, row.current), row.newer) << row.offered;
}

TEST(Update, NothingOffered) {
  Fixture f;
  ASSERT_TRUE(f.server.running());
  f.server.routes(R"({")" + endpoint_path + R"(":{"status":204,"length":false}})");
  RecordingHost host;
  auto info = update::check_for_update(f.app);
  ASSERT_TRUE(info) << info.message();
  EXPECT_EQ(json::to_json_compact(*info), R"({"available":false,"version":"","currentVersion":"1.2.9","notes":null})");
  // Installing when nothing is offered succeeds without doing anything: no progress and no
  // restart.
  EXPECT_TRUE(update::install_update(f.app, &host, f.installation));
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(f.restarted.empty());

  f.offer("1.2.9", "x", R"({"status":404})");
  EXPECT_FALSE(update::check_for_update(f.app)->available);
  // Checking looks only at the version. The signature "x" and the missing package would matter
  // only when installing.
  f.offer("1.3.0", "x", R"({"status":404})");
  EXPECT_EQ(json::to_json_compact(*update::check_for_update(f.app)),
            R"({"available":true,"version":"1.3.0","currentVersion":"1.2.9","notes":null})");
  f.app.updater.endpoints = {"http://" + online_test::update_host() + "/api"};
  EXPECT_EQ(update::check_for_update(f.app).message(), "The update address is not https.");
}

TEST(Update, InstallsAVerifiedPackageWithProgress) {
  Fixture f;
  ASSERT_TRUE(f.server.running());
  const std::string package = package_bytes();
  f.offer("1.3.0", f.signer.signature(package), pieces_route(package, true), "\"Faster\"");
  RecordingHost host;
  kv::Status s = update::install_update(f.app, &host, f.installation);
  ASSERT_TRUE(s) << s.message();
  // The counts are running sums, and a chunked answer announces no length, so the total is null.
  EXPECT_EQ(host.events, (std::vector<std::string>{R"(update://progress {"downloaded":400,"total":null})",
                                                   R"(update://progress {"downloaded":800,"total":null})",
                                                   R"(update://progress {"downloaded":1000,"total":null})"}));
  EXPECT_EQ(slurp(f.target), package);
  EXPECT_EQ(f.restarted, std::vector<std::string>{f.target});
  // The installed file has to be executable, or the restart could not run it.
  EXPECT_EQ(std::filesystem::status(f.target).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);

  // Each installation counts from 0; an announced length is the total.
  host.events.clear();
  // The same version can be installed again because the configuration still says 1.2.9. This round
  // also covers the legacy signature.
  f.offer("1.3.0", f.signer.signature(package, true), pieces_route(package, false));
  ASSERT_TRUE(update::install_update(f.app, &host, f.installation));
  ASSERT_EQ(host.events.size(), 3u);
  EXPECT_EQ(host.events[0], R"(update://progress {"downloaded":400,"total":1000})");
  EXPECT_EQ(host.events[2], R"(update://progress {"downloaded":1000,"total":1000})");
}

TEST(Update, RefusesABadPackageAndKeepsTheOldProgram) {
  Fixture f;
  ASSERT_TRUE(f.server.running());
  const std::string package = package_bytes();
  std::string flipped = package;
  // Flips one bit in the second piece and keeps the length, so only the signature can reveal the
  // change.
  flipped[500] ^= 1;
  RecordingHost host;
  struct Row {
    std::string signature;
    std::string route;
    std::string error;
    // How far the installation got. A signature can only be checked against the complete package,
    // so a mismatch comes after all three progress events, while a signature that cannot be parsed
    // stops it before the download.
    std::size_t events;
  } rows[] = {
      {f.signer.signature(package), pieces_route(flipped, true), "The update's signature does not match the package.",
       3},
      {Signer().signature(package), pieces_route(package, true), "The update's signature does not match the package.",
       3},
      {f.signer.signature(package), R"({"status":404,"body":"no"})", "Download request failed with status: 404 Not Found",
       0},
      {b64("not a signature"), pieces_route(package, true), "The update's signature is not a minisign signature.", 0},
  };
  for (const Row& row : rows) {
    host.events.clear();
    f.offer("1.3.0", row.signature, row.route);
    kv::Status s = update::install_update(f.app, &host, f.installation);
    EXPECT_EQ(s ? "" : s.message(), row.error);
    EXPECT_EQ(host.events.size(), row.events) << row.error;
  }
  EXPECT_EQ(slurp(f.target), "old program");
  EXPECT_TRUE(f.restarted.empty());
  // The folder held just the old program at the start, so one regular file means that failed
  // downloads were removed.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no download left behind
}

// The real restart. The test runs itself again as a child with arguments of
// its own; the child installs a signed script as the program and is replaced
// by it, and the script records what it was started with.
TEST(Update, InstalledProgramStartsAgainWithTheSameArgumentsAndEnvironment) {
  // Set only for the child, so this branch runs after the exec below and never in the parent.
  if (const char* target = std::getenv("KV_RESTART_TARGET")) {
    config::AppConfig app;
    app.updater.endpoints = {std::getenv("KV_RESTART_ENDPOINT")};
    app.updater.pubkey = std::getenv("KV_RESTART_PUBKEY");
    // The new process shares no memory with the parent, so it has to be told the port and
    // certificate of the server that still runs there.
    http::set_test_routing({online_test::hosts(), std::atoi(std::getenv("KV_RESTART_PORT")), std::getenv("KV_RESTART_CA")});
    // The host may be null, in which case no progress is reported. The empty callback selects the
    // real restart, which does not return when it succeeds.
    kv::Status s = update::install_update(app, nullptr, update::Installation{target, {}});
    std::fprintf(stderr, "%s\n", s ? "installed but not started" : s.message().c_str());
    ::_exit(3);  // only reached when the new program did not start
  }
  Fixture f;
  ASSERT_TRUE(f.server.running());
  const std::string probe = f.dir / "started.txt";
  // Writes its own path, then one argument per line, then the mark from the environment, all into
  // the probe file.
  const std::string script =
      "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
      "printf 'mark %s\\n' \"$KV_RESTART_MARK\"; } > \"$KV_RESTART_PROBE\"\n";
  f.offer("1.3.0", f.signer.signature(script), R"({"body":)" + json::to_json_compact(script) + "}");

  // The filter makes the child run only this test. The path with a space shows that an argument is
  // passed on whole and not split.
  const std::vector<std::string> args = {
      "kv-app-tests", "--gtest_filter=Update.InstalledProgramStartsAgainWithTheSameArgumentsAndEnvironment",
      "/home/someone/Sign A.kv", "--second"};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves this block only through execv or _exit, so the destructors of its copy of the
  // fixture do not run and cannot remove the folder the parent still uses.
  if (child == 0) {
    ::setenv("KV_RESTART_TARGET", f.target.c_str(), 1);
    ::setenv("KV_RESTART_ENDPOINT", f.app.updater.endpoints[0].c_str(), 1);
    ::setenv("KV_RESTART_PUBKEY", f.app.updater.pubkey.c_str(), 1);
    ::setenv("KV_RESTART_PORT", std::to_string(f.server.port()).c_str(), 1);
    ::setenv("KV_RESTART_CA", online_test::certificates(online_test::hosts()).ca_cert.c_str(), 1);
    ::setenv("KV_RESTART_PROBE", probe.c_str(), 1);
    ::setenv("KV_RESTART_MARK", "kept", 1);
    // The child runs this one test, whichever share of the suite ctest ran.
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    // The pointers borrow from args, which must stay unchanged until execv. The closing null marks
    // the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The script ends with 0. A 3 would mean the installation or restart failed, and 127 that the
  // child never started.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The first line is the installed path and not the old program name in args[0]; everything after
  // it arrives unchanged.
  EXPECT_EQ(slurp(probe), f.target + "\n" + args[1] + "\n" + args[2] + "\n" + args[3] + "\nmark kept\n");
  EXPECT_EQ(slurp(f.target), script);
}

// The file is written without execute permission, so starting it fails with error 13. The sentence
// must still say that the update itself was installed.
TEST(Update, ARestartThatCannotStartSaysSo) {
  TestDir dir;
  const std::string not_runnable = dir / "korvantile";
  spit(not_runnable, "not a program");
  EXPECT_EQ(update::restart(not_runnable).message(),
            "The update was installed, but the app could not start again: Permission denied (os error 13)");
}

}  // namespace
