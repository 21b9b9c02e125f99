#pragma once
// Raster operations behind the binary, alpha and white modes: grey levels
// composited on white, the automatic cut-off, opacity and background masks,
// the chamfer distance field and mask offsets. Masks hold 1 (set) or 0.
#include <cstdint>
#include <vector>

#include "zarvik-trace/image.h"

namespace zarvik_trace {

using Mask = std::vector<std::uint8_t>;

std::vector<std::uint8_t> grey_on_white(const image::Raster& r);
// Otsu's cut-off over 256 levels: grey below it counts as black (1..255).
std::uint8_t otsu_threshold(const std::vector<std::uint8_t>& grey);
Mask alpha_mask(const image::Raster& r, std::uint8_t threshold);
// The near-white area connected to the image border.
Mask background_mask(const image::Raster& r, std::uint8_t threshold);
// 0 on set pixels, else the distance (steps 1 and 4/3) to the nearest one;
// 1e9 where none is reached.
std::vector<float> distance_field(const Mask& mask, std::uint32_t w, std::uint32_t h);
// Flips every pixel none of whose eight neighbours shares its value: single
// specks of dust on the paper and single pinholes in the ink. A stroke one
// pixel wide keeps every pixel, its ends included.
void drop_lone_pixels(Mask& mask, std::uint32_t w, std::uint32_t h);
// Grows the set area by o pixels (o > 0) or shrinks it by -o.
Mask offset_mask(const Mask& mask, std::uint32_t w, std::uint32_t h, double o);

}  // namespace zarvik_trace
