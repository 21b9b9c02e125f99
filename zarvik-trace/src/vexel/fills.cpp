// The vexel pattern's drawing: per layer an outline and a line fill (hatch,
// cross-hatch or concentric rings), or one flat shape in its mean colour.
#include <algorithm>
#include <cmath>
#include <limits>

#include "contours.h"
#include "zarvik-trace/halftone/hatch.h"
#include "zarvik-trace/vexel/vexel.h"

namespace vexel {

// Computes out[q] as the minimum over i of (q - i)^2 + f[i] in linear time, by building the lower
// envelope of one parabola per sample. v holds the samples whose parabolas are on the envelope,
// and z[k] to z[k + 1] is the range where v[k] is lowest. An input of 0, 1e20, 1e20 gives 0, 1, 4.
void distance_transform_1d(const std::vector<double>& f, std::vector<double>& out) {
  const std::size_t n = f.size();
  out.resize(n);
  if (n == 0) return;
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<std::size_t> v(n);
  std::vector<double> z(n + 1);
  std::size_t k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  auto sq = [](std::size_t q) { return static_cast<double>(q) * static_cast<double>(q); };
  for (std::size_t q = 1; q < n; ++q) {
    // Finds where parabola q crosses the last one kept. It reads k afresh on each call, so it must
    // be called again after k changes.
    auto meet = [&] {
      return ((f[q] + sq(q)) - (f[v[k]] + sq(v[k]))) / (2.0 * static_cast<double>(q) - 2.0 * static_cast<double>(v[k]));
    };
    double s = meet();
    // The last parabola is overtaken before its own range begins, so it is nowhere lowest and is
    // dropped. For finite input z[0] = -inf ends the loop before k can pass below 0.
    while (s <= z[k]) {
      --k;
      s = meet();
    }
    ++k;
    v[k] = q;
    z[k] = s;
    // The infinite end also stops the forward walk in the second pass.
    z[k + 1] = inf;
  }
  // The query position only rises, so k only moves forward through the envelope.
  k = 0;
  for (std::size_t q = 0; q < n; ++q) {
    while (z[k + 1] < static_cast<double>(q)) ++k;
    // In doubles: the nearest parabola may lie right of q, where an unsigned
    // difference would wrap to a huge distance.
    const double d = static_cast<double>(q) - static_cast<double>(v[k]);
    out[q] = d * d + f[v[k]];
  }
}

// Gives each region pixel its distance to the nearest pixel outside, and 0 to the others. The
// added ring of zeros makes the image border count as outside: when a 3 x 3 image is all region,
// its centre gets 2 and its corners 1.
std::vector<double> distance_field(const Mask& region, std::uint32_t w, std::uint32_t h) {
  const std::size_t gw = std::size_t{w} + 2, gh = std::size_t{h} + 2;
  std::vector<double> g(gw * gh, 0.0);
  // The large value marks pixels whose distance is still to be found. It is finite because
  // subtracting two infinities in the transform would give NaN.
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (region[y * w + x]) g[(y + 1) * gw + x + 1] = 1e20;
  std::vector<double> line, out;
  line.resize(gw);
  for (std::size_t y = 0; y < gh; ++y) {
    std::copy_n(g.begin() + static_cast<std::ptrdiff_t>(y * gw), gw, line.begin());
    distance_transform_1d(line, out);
    std::copy(out.begin(), out.end(), g.begin() + static_cast<std::ptrdiff_t>(y * gw));
  }
  // The columns take the squared row distances as input, so the result is dx^2 + dy^2 minimised
  // over both axes. The root has to wait until both passes are done.
  line.resize(gh);
  for (std::size_t x = 0; x < gw; ++x) {
    for (std::size_t y = 0; y < gh; ++y) line[y] = g[y * gw + x];
    distance_transform_1d(line, out);
    for (std::size_t y = 0; y < gh; ++y) g[y * gw + x] = out[y];
  }
  std::vector<double> d(std::size_t{w} * h);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) d[y * w + x] = std::sqrt(g[(y + 1) * gw + x + 1]);
  return d;
}

// Spreads the line spacing from 1 times the base at rank 0 to 4 times at the last rank, so the
// darkest layer is the densest. A base of 4 with three layers gives 4, 8 and 16. The early return
// for fewer than two layers avoids dividing by zero.
double layer_pitch(double spacing, double work_scale, std::uint64_t rank, std::size_t layers) {
  const double p = spacing * work_scale;
  const double base = p >= 1.5 ? p : 1.5;  // also when the product is not a number
  if (layers < 2) return base;
  return base * std::pow(2.0, 2.0 * static_cast<double>(rank) / static_cast<double>(layers - 1));
}

namespace {

std::vector<double> plane_of(const Mask& m) { return {m.begin(), m.end()}; }

// On a bare 0/1 mask each crossing at 0.5 would fall midway between two pixels and the contour
// would be a staircase. The blur supplies intermediate values to interpolate.
std::vector<double> blurred_plane(const Mask& m, std::uint32_t w, std::uint32_t h) {
  auto plane = plane_of(m);
  box_blur(plane, w, h, 1, 2);
  return plane;
}

halftone::Rgb mean_colour(const Mask& region, const image::Raster& img) {
  std::uint64_t sum[3] = {0, 0, 0}, n = 0;
  for (std::size_t k = 0; k < region.size(); ++k) {
    if (!region[k]) continue;
    for (int c = 0; c < 3; ++c) sum[c] += img.rgba[k * 4 + c];
    ++n;
  }
  halftone::Rgb out{0, 0, 0};
  // Adding n / 2 rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3. The region
  // must hold at least one pixel, which render_vexel checks before calling.
  for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
  return out;
}

// Rings sit inside the region, so only the cells of its bounding box, less
// what is nearer its border than the ring level, can hold a crossing.
void concentric_rings(const Mask& region, std::uint32_t w, std::uint32_t h, double pitch, halftone::StrokePath& rec) {
  const std::vector<double> dist = distance_field(region, w, h);
  double largest = -std::numeric_limits<double>::infinity();
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double d = dist[std::size_t{y} * w + x];
      if (d > largest) largest = d;
      if (region[std::size_t{y} * w + x]) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  // The box still has its starting values, so the region is empty.
  if (x0 > x1) return;
  for (std::uint64_t m = 1;; ++m) {
    // Ring m follows the points at this distance from the outside. With a pitch of 4 the first
    // level is 4.5, and the window margin below is floor(3.5) = 3.
    const double t = pitch * static_cast<double>(m) + 0.5;
    if (largest < t) break;
    // A pixel at d >= t lies at least t - 1 pixels inside the box's edge.
    const double margin_f = std::floor(t - 1);
    // The cap keeps the conversion to 32 bits in range; a margin of w + h already empties the
    // window.
    const auto margin = static_cast<std::uint32_t>(std::min(margin_f, double(w + h)));
    // A cell's left corner is pixel cx - 1, so the last useful cell is one past the box. The inner
    // min stops the unsigned subtraction from wrapping.
    Window win{x0 + margin, y0 + margin, x1 + 1 - std::min(margin, x1 + 1), y1 + 1 - std::min(margin, y1 + 1)};
    if (win.x1 < win.x0 || win.y1 < win.y0) break;
    append_contours(rec, trace_window(dist, w, h, t, win));
  }
}

}  // namespace

std::vector<halftone::StrokePath> render_vexel(const halftone::DarknessField& field, const image::Raster& img,
                                               const halftone::HalftoneOptions& opts, double work_scale) {
  const std::uint32_t w = field.width, h = field.height;
  const std::vector<VexelLayer> layers = build_layers(field, img, opts, work_scale);
  std::vector<halftone::StrokePath> out;
  for (const VexelLayer& layer : layers) {
    // Absorption can leave a layer with no pixels; skipping it also keeps mean_colour from
    // dividing by zero.
    if (std::find(layer.region.begin(), layer.region.end(), 1) == layer.region.end()) continue;
    if (opts.fill == halftone::VexelFill::flat) {
      halftone::StrokePath rec;
      rec.stroke = layer.color;
      // The colour comes from the layer's own region, while the shape is traced from its cover,
      // which in tone mode also includes the darker bands.
      rec.fill = mean_colour(layer.region, img);
      rec.no_stroke = !opts.outline;
      append_contours(rec, trace_contours(blurred_plane(layer.cover, w, h), w, h, 0.5));
      out.push_back(std::move(rec));
      continue;
    }
    const double pitch = layer_pitch(opts.spacing, work_scale, layer.rank, layers.size());
    if (opts.outline) {
      halftone::StrokePath rec;
      rec.stroke = layer.color;
      append_contours(rec, trace_contours(blurred_plane(layer.cover, w, h), w, h, 0.5));
      out.push_back(std::move(rec));
    }
    halftone::StrokePath rec;
    rec.stroke = layer.color;
    if (opts.fill == halftone::VexelFill::concentric) {
      concentric_rings(layer.region, w, h, pitch, rec);
    } else {
      // The line scan reads the values alone, so the summed-area tables
      // (two more planes per layer) are left empty.
      const halftone::DarknessField mask{w, h, blurred_plane(layer.region, w, h), {}, {}};
      std::vector<double> angles{opts.angle};
      if (opts.fill == halftone::VexelFill::crosshatch) angles.push_back(opts.angle + 90);
      for (double a : angles) {
        const halftone::HatchFrame frame = halftone::hatch_frame(a, w, h);
        // Starts half a pitch inside the range: from -10 to 10 with a pitch of 4 the lines lie at
        // -8, -4, 0, 4 and 8.
        for (double s = frame.normal_min + pitch * 0.5; s < frame.normal_max; s += pitch)
          halftone::scan_mask_line(frame, s, mask, rec);
      }
    }
    out.push_back(std::move(rec));
  }
  // Layers are built darkest first, and in tone mode each cover contains the darker ones.
  // Reversing puts the widest shape first, so that shapes painted in list order do not hide the
  // darker ones.
  if (opts.fill == halftone::VexelFill::flat && out.size() >= 2) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace vexel
