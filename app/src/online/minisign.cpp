/*
 * Checks that a package was signed with a given minisign key. The two parsers turn the text forms
 * into fixed-size arrays, testing the decoded lengths before copying any bytes. verify then
 * compares the key ids, checks the package signature and last the signature over the trusted
 * comment. Signatures over the raw package and over its BLAKE2b-512 digest are both accepted.
 * OpenSSL does the cryptography, and an error inside it counts as a failed check.
 */
#include "app/online/minisign.h"

#include "app/commands/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace minisign {
namespace {

// The views point into text, which must outlive them. Blank lines are dropped and a closing "\r"
// is cut, so "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// Reads N bytes from the pointer without a check, so the caller has to know that many are there.
template <std::size_t N>
void copy_to(std::array<std::uint8_t, N>& out, const std::uint8_t* from) {
  std::copy(from, from + N, out.begin());
}

bool ed25519_verify(const std::array<std::uint8_t, 32>& key, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 64>& signature) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, hence the null digest.
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> message) {
  std::array<std::uint8_t, 64> out{};
  unsigned int len = 0;
  if (EVP_Digest(message.data(), message.size(), out.data(), &len, EVP_blake2b512(), nullptr) != 1 || len != 64)
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto bytes = base64::decode_strict(text);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

// The last line that is not empty is taken, so a comment line above it is optional. Its 42 bytes
// are "Ed", an 8-byte key id from offset 2 and the 32-byte key from offset 10.
kv::Result<PublicKey> parse_public_key(std::string_view text) {
  auto all = lines(text);
  if (all.empty()) return kv::fail("The updater's public key is missing.");
  auto raw = base64_decode(all.back());
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return kv::fail("The updater's public key is not a valid minisign key.");
  PublicKey key;
  copy_to(key.key_id, raw->data() + 2);
  copy_to(key.key, raw->data() + 10);
  return key;
}

kv::Result<Signature> parse_signature(std::string_view text) {
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  auto all = lines(text);
  if (all.size() != 4 || !all[0].starts_with("untrusted comment:") || !all[2].starts_with(trusted_prefix))
    return kv::fail("The update's signature is not a minisign signature.");
  auto sig = base64_decode(all[1]);
  auto global = base64_decode(all[3]);
  // The first block is 2 + 8 + 64 = 74 bytes: two letters, the key id and the signature. "ED"
  // marks a signature over the digest, "Ed" one over the package itself.
  if (!sig || sig->size() != 74 || !global || global->size() != 64 || (*sig)[0] != 'E' ||
      ((*sig)[1] != 'd' && (*sig)[1] != 'D'))
    return kv::fail("The update's signature is not a minisign signature.");
  Signature out;
  out.prehashed = (*sig)[1] == 'D';
  copy_to(out.key_id, sig->data() + 2);
  copy_to(out.signature, sig->data() + 10);
  out.trusted_comment = std::string(all[2].substr(trusted_prefix.size()));
  copy_to(out.global_signature, global->data());
  return out;
}

kv::Status verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> message) {
  if (sig.key_id != key.key_id) return kv::fail("The update was signed with a different key.");
  bool ok = false;
  if (sig.prehashed) {
    auto digest = blake2b512(message);
    ok = digest && ed25519_verify(key.key, *digest, sig.signature);
  } else {
    ok = ed25519_verify(key.key, message, sig.signature);
  }
  if (!ok) return kv::fail("The update's signature does not match the package.");
  // The second signature covers the 64 bytes of the first followed by the comment without its
  // prefix, which ties the comment to this package.
  std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (!ed25519_verify(key.key, global, sig.global_signature))
    return kv::fail("The update's signature has an invalid trusted comment.");
  return {};
}

}  // namespace minisign
