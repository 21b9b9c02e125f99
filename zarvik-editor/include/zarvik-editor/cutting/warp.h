#pragma once
// An object bent along another object's outline.
#include <cstdint>
#include <string_view>

#include "zarvik-core/model/project.h"

namespace cutting {

struct WarpOptions {
  double amount = 1;  // 0 leaves points in place, 1 puts them on the guide
  bool fit = true;    // stretch the object over the guide's whole length
  std::string_view position = "center";  // "start", "center", "end" without fit
  bool reverse = false;
  bool flip = false;
};

// The object's world outline resampled and carried along the guide's, then
// smoothed; the result replaces the geometry with an identity transform
// (text settings and width profile dropped). False, with nothing changed,
// for a missing object or guide, an image, a negative amount, a guide of no
// length, an object of no width, or a result equal to the old path.
bool warp_to_path(model::Document& doc, std::uint64_t id, std::uint64_t guide_id, const WarpOptions& options);

}  // namespace cutting
