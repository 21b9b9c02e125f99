#pragma once
// Colour arithmetic of the tracer and the line-art renderers: packed colours
// (red in the lowest byte), CIE Lab in 32-bit floats, clustering and the
// quantiser. Deterministic: equal images give equal palettes.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-trace/image.h"

namespace palette {

struct Lab {
  float l = 0, a = 0, b = 0;
};
// Squared distance; every bound of the module is on this value.
float distance(const Lab& x, const Lab& y);

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b);
Lab srgb_to_lab(std::uint32_t packed);
std::uint32_t lab_to_srgb(const Lab& lab);

struct PaletteEntry {
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint64_t count = 0;
};

struct Palette {
  std::vector<PaletteEntry> entries;  // most pixels first
  std::uint8_t background[3] = {255, 0, 255};
};

// The entry a colour belongs to, or none when the background is strictly nearer.
std::optional<std::size_t> nearest_entry(const Palette& p, std::uint32_t packed);

struct Cluster {
  Lab centre;
  std::uint64_t count = 0;
};
std::vector<Cluster> kmeans(const std::vector<Lab>& samples, std::uint32_t k);
std::vector<Cluster> merge_close_clusters(std::vector<Cluster> clusters);

struct Rgb {
  float r = 0, g = 0, b = 0;
};
bool is_explained(const Lab& lab, const Rgb& rgb, const std::vector<Lab>& labs, const std::vector<Rgb>& rgbs);

// Median of the opaque 3 x 3 window per channel, for opaque pixels only.
void denoise(image::Raster& r);
// Reduces the image to a palette (0 colours: automatic) and recolours it in
// place; transparent pixels take the background key colour with alpha 0.
Palette quantize(image::Raster& r, std::uint32_t colors);

}  // namespace palette
