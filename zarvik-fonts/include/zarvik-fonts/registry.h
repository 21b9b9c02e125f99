#pragma once
// Which font data a family, weight and italic flag stand for. Two
// process-wide tables, each behind its own reader-writer lock: the registry
// of font files the application itself provides (the downloaded web fonts)
// and the cache of faces already resolved. Resolution prefers a registered
// file of the family, then the installed faces of the family, then the
// system locator's best match.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"

namespace zarvik_fonts {

struct FaceKey {
  std::string family;  // byte for byte: no case folding, no trimming
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

// Immutable once built; shared by the cache and every caller.
struct FaceData {
  std::vector<std::uint8_t> bytes;  // the whole file (a collection stays whole)
  std::uint32_t face_index = 0;
};
using SharedFace = std::shared_ptr<const FaceData>;

// A registered file is always used as its first face.
struct RegisteredFont {
  std::string path;
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const RegisteredFont&, const RegisteredFont&) = default;
};

// |weight - wanted| plus 10,000 when the italic flags differ; smaller is better.
std::uint32_t face_distance(std::uint16_t weight, bool italic, std::uint16_t wanted_weight, bool wanted_italic);

// Adds the entry, replacing one of the same (weight, italic) in the family
// (the new one goes to the end), then drops the family's cached faces.
void register_font_file(const std::string& family, std::uint16_t weight, bool italic, const std::string& path);

// A copy of the family's entries in registration order; none when the family
// was never registered.
std::optional<std::vector<RegisteredFont>> registered_entries(const std::string& family);

// Every registered family name, in no particular order.
std::vector<std::string> registered_families();

// Drops every cached face of exactly this family.
void evict_family(const std::string& family);

// Fails with "failed to read font '{family}': {system text}" or
// "font family '{family}' not found: {locator's description}".
kv::Result<SharedFace> resolve_face(const std::string& family, std::uint16_t weight, bool italic);

// A fresh copy of the resolved face's whole file.
kv::Result<std::vector<std::uint8_t>> face_bytes(const std::string& family, std::uint16_t weight, bool italic);

}  // namespace zarvik_fonts
