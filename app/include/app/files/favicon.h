#pragma once
// The favicon set: an icon container of the small PNGs, the PNGs under the
// names browsers look for, the SVG, a web manifest and the link tags.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"

namespace favicon {

struct IconPng {
  std::uint32_t size = 0;
  std::vector<std::uint8_t> bytes;
};

struct FaviconMeta {
  std::string name;
  std::string background;
};

// The ICO container of the 16, 32 and 48 pixel images (in that order, each
// the first image of its size), or nothing when none of them is present.
std::vector<std::uint8_t> build_ico(const std::vector<IconPng>& icons);

std::string json_escape(const std::string& text);
std::string web_manifest(const FaviconMeta& meta);
std::string head_links();

// Writes the set into an existing folder and answers the names written.
kv::Result<std::vector<std::string>> write_favicon_set(const std::string& dir, const std::vector<IconPng>& icons,
                                                       const std::string& svg, const FaviconMeta& meta);

}  // namespace favicon
