#pragma once
// The installed fonts as the system locator (Fontconfig) reports them, each
// face parsed with FreeType to learn its weight and style.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-fonts/registry.h"

namespace zarvik_fonts {

// What the locator hands out for one face: a file or bytes in memory.
struct FontHandle {
  std::variant<std::string, std::vector<std::uint8_t>> source;
  std::uint32_t face_index = 0;
};

struct SystemFace {
  std::vector<std::uint8_t> bytes;
  std::uint32_t face_index = 0;
  std::uint16_t weight = 400;  // OS/2 weight class, 400 without an OS/2 table
  bool italic = false;         // OS/2 italic or oblique bit, or a slanted post table
};

// The locator's handles of the family with exactly this name (byte for byte),
// faces closest to normal width first.
std::vector<FontHandle> family_handles(const std::string& family);

// The handle's whole file: a copy of the bytes in memory, or the file read
// (failing with the system's own text).
kv::Result<std::vector<std::uint8_t>> handle_bytes(const FontHandle& handle);

// Bytes read and parsed as an OpenType face; none when either fails.
std::optional<SystemFace> load_system_face(const FontHandle& handle);

// Weight and italic flag of the face at `index` in `bytes`; none when the
// bytes are not an OpenType face.
std::optional<SystemFace> parse_face(std::vector<std::uint8_t> bytes, std::uint32_t face_index);

// Every installed face of the family that loads, in the locator's order.
std::vector<SystemFace> system_family_handles(const std::string& family);

// The locator's best face for one family name (no generic or fallback family
// is added), or its description of why there is none.
kv::Result<FontHandle> best_match(const std::string& family, std::uint16_t weight, bool italic);

// The names of all installed families, unsorted, possibly repeated.
std::vector<std::string> installed_families();

}  // namespace zarvik_fonts
