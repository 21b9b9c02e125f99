#pragma once
// Crop: artwork trimmed to a rectangle, and an image clipped to a shape and
// released from it again.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

// Trims the objects (none given: every visible, unlocked object on a visible,
// unlocked layer) to the rectangle with corners (x0, y0) and (x1, y1) in
// artboard coordinates: closed subpaths by the curve boolean, open ones by
// the knife, keeping what lies inside. Each trimmed object keeps its
// transform and becomes a plain path (an image keeps its picture and takes
// the trimmed frame as its clip); one left with nothing is removed. The ids
// trimmed, bottom first; objects the rectangle misses or holds whole are
// left alone and not listed.
std::vector<std::uint64_t> crop_to(model::Document& doc, double x0, double y0, double x1, double y1,
                                   const std::vector<std::uint64_t>& ids);

// The shape's world path, flattened, becomes the image's clip in the
// image's own frame and the shape goes; false (nothing changes) for a
// missing or degenerate image or a shape that is an image or draws nothing.
bool crop_image_to_shape(model::Document& doc, std::uint64_t image, std::uint64_t shape);

// The image's clip as a new object "Shape" in artboard coordinates on top;
// the image shows its whole picture again. None for an image without a clip.
std::optional<std::uint64_t> release_image_crop(model::Document& doc, std::uint64_t image);

}  // namespace cutting
