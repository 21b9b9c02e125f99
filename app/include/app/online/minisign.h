#pragma once
// Signatures in the minisign format, checked with OpenSSL's Ed25519: the
// public key file's key line, the signature file's four lines (untrusted
// comment, signature, trusted comment, global signature). Both the plain
// ("Ed") and the prehashed ("ED", BLAKE2b-512) forms are accepted; the global
// signature over signature and trusted comment must hold too.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 with padding; nothing when the text is not base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// The key file's text (comment line, key line), or the key line alone.
kv::Result<PublicKey> parse_public_key(std::string_view text);
kv::Result<Signature> parse_signature(std::string_view text);

kv::Status verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> message);

}  // namespace minisign
