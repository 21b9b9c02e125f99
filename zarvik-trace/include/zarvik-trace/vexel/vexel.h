#pragma once
// The vexel pattern: the picture cut into a few flat tone or colour layers,
// darkest first, like a screen-printed poster; each layer drawn as fitted
// outlines with a line fill, or as a filled shape. Working pixels throughout.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/palette.h"

namespace vexel {

using Mask = std::vector<std::uint8_t>;  // one byte per pixel, row-major, 1 inside

struct VexelLayer {
  Mask region;  // this layer's pixels; layers never overlap
  Mask cover;   // what its outline encloses: tone mode adds every darker layer
  std::uint64_t rank = 0;
  std::optional<halftone::Rgb> color;  // colour mode only
};

inline constexpr std::uint16_t no_label = 65535;

// Running-sum box blur in place, rows then columns per pass, ends clamped.
void box_blur(std::vector<double>& plane, std::uint32_t w, std::uint32_t h, std::uint32_t radius, std::uint32_t passes);
std::vector<double> channel_plane(const image::Raster& img, unsigned channel);

std::map<std::uint32_t, std::uint16_t> palette_index(const palette::Palette& p);
std::vector<std::uint16_t> label_pixels(const image::Raster& img, const palette::Palette& p,
                                        const std::map<std::uint32_t, std::uint16_t>& index);
std::vector<std::uint16_t> lightness_order(const palette::Palette& p);
std::vector<VexelLayer> color_layers(const std::vector<std::uint16_t>& order, const std::vector<std::uint16_t>& labels,
                                     const palette::Palette& p);
// Bands of blurred darkness, `levels` wide, darkest first; level 0 is paper
// when `paper` is set.
std::vector<VexelLayer> tone_layers(std::vector<double> darkness, std::uint32_t w, std::uint32_t h,
                                    std::uint32_t radius, std::uint32_t levels, bool paper);
// Components under `min_area` pixels take the owner they share most edges
// with (the darker on a tie); at most three passes.
void absorb_small_regions(std::vector<VexelLayer>& layers, std::uint32_t w, std::uint32_t h, std::uint64_t min_area,
                          bool colour_mode);
// Both modes and the absorption, from the options.
std::vector<VexelLayer> build_layers(const halftone::DarknessField& field, const image::Raster& img,
                                     const halftone::HalftoneOptions& opts, double work_scale);

// Closed iso-lines of a grid (pixel values at pixel centres, 0 outside) at
// level t, inside on the right, loops in the order they are first met.
using Loop = std::vector<curve::Point>;
enum class EdgeKind : std::uint8_t { horizontal, vertical };
struct ContourEdge {
  std::uint32_t x = 0, y = 0;
  EdgeKind kind = EdgeKind::horizontal;
  bool operator==(const ContourEdge&) const = default;
};
curve::Point edge_point(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t,
                        const ContourEdge& key);
std::vector<Loop> trace_contours(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t);
// Fits every loop of more than two points and appends it as one stroke.
void append_contours(halftone::StrokePath& record, const std::vector<Loop>& loops);

// Squared distances: out[q] = min over p of (q - p)^2 + f[p].
void distance_transform_1d(const std::vector<double>& f, std::vector<double>& out);
// Distance from each region pixel's centre to the nearest pixel outside the
// region (the frame around the image counts as outside); 0 outside.
std::vector<double> distance_field(const Mask& region, std::uint32_t w, std::uint32_t h);

// Line pitch of the layer of `rank` among `layers`, working pixels.
double layer_pitch(double spacing, double work_scale, std::uint64_t rank, std::size_t layers);

// The whole pattern; never fails (empty records mean nothing to draw).
std::vector<halftone::StrokePath> render_vexel(const halftone::DarknessField& field, const image::Raster& img,
                                               const halftone::HalftoneOptions& opts, double work_scale);

}  // namespace vexel
