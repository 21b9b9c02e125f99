/*
 * Draws a darkness field as pen strokes by greedy search. Each stroke starts at a dark pixel of
 * the block with the highest mean, then grows in fixed-length steps towards whichever tested
 * direction has the most darkness left under it. An accepted step is erased from the Canvas before
 * the next is chosen, so later searches see only what is still undrawn. The Canvas keeps its
 * pixels and block sums in agreement, and erase is the one method that changes either. Drawing
 * ends when the step budget is spent, the start pixel is too light or a stroke cannot leave its
 * start.
 */
#include "zarvik-trace/sketch/sketch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "zarvik-core/base/numeric.h"
#include "zarvik-core/base/pcg32.h"

namespace sketch {

namespace {

using curve::Point;

constexpr double two_pi = 6.283185307179586;
// Serves twice: as the least darkness of a start pixel and as the least mean darkness under a
// step.
constexpr double min_darkness = 0.04;
constexpr std::uint32_t block = 8;
constexpr const char* too_uniform = "the image is too uniform to place anything in (try raising Contrast, or Invert)";

// The picture as the strokes leave it, with a sum per 8 x 8 block so that
// finding the darkest spot costs one pass over the blocks.
struct Canvas {
  std::uint32_t w = 0, h = 0;
  std::uint32_t bw = 0, bh = 0;
  std::vector<double> left;      // remaining darkness
  std::vector<double> sums;      // per block
  std::vector<std::int32_t> stamp;  // the step that last erased each pixel

  // The block counts round up so that a partial block at the edge gets its own sum: 17 pixels give
  // (17 + 7) / 8 = 3 blocks. Stamps start at -1 so that step 0 does not count as having already
  // erased anything. The initialisers read earlier members, so left must stay declared before
  // stamp, and bw and bh before sums.
  explicit Canvas(const halftone::DarknessField& f)
      : w(f.width), h(f.height), bw((f.width + block - 1) / block), bh((f.height + block - 1) / block),
        left(f.values), sums(std::size_t{bw} * bh, 0.0), stamp(left.size(), -1) {
    for (std::uint32_t j = 0; j < h; ++j)
      for (std::uint32_t i = 0; i < w; ++i) sums[(j / block) * bw + i / block] += left[std::size_t{j} * w + i];
  }

  double at(double x, double y) const {
    // The negated tests also send a NaN coordinate to the zero result, before it could reach the
    // casts below.
    if (!(x >= 0) || !(y >= 0) || x >= w || y >= h) return 0;
    return left[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
  }

  std::size_t darkest_block() const {
    std::size_t best = 0;
    double mean_best = -std::numeric_limits<double>::infinity();
    for (std::uint32_t r = 0; r < bh; ++r)
      for (std::uint32_t c = 0; c < bw; ++c) {
        // Blocks are compared by mean because those at the right and bottom edges can hold fewer
        // pixels. In a 17 x 17 image the last block of the first row is 1 x 8, so its sum is
        // divided by 8 instead of 64.
        const double n = static_cast<double>(std::min(block, w - block * c)) * std::min(block, h - block * r);
        const double mean = sums[std::size_t{r} * bw + c] / n;
        // The strict comparison gives ties to the first block in row order.
        if (mean > mean_best) {
          mean_best = mean;
          best = std::size_t{r} * bw + c;
        }
      }
    return best;
  }

  // The first pixel of the block with the greatest remaining darkness.
  std::pair<std::uint32_t, std::uint32_t> darkest_pixel(std::size_t b, double& value) const {
    // Turns the block index back into its top left pixel: with bw = 3, block 4 is column 1, row 1,
    // so the pixel is (8, 8).
    const std::uint32_t c0 = static_cast<std::uint32_t>(b % bw) * block, r0 = static_cast<std::uint32_t>(b / bw) * block;
    std::pair<std::uint32_t, std::uint32_t> best{c0, r0};
    value = left[std::size_t{r0} * w + c0];
    for (std::uint32_t j = r0; j < std::min(r0 + block, h); ++j)
      for (std::uint32_t i = c0; i < std::min(c0 + block, w); ++i)
        if (left[std::size_t{j} * w + i] > value) {
          value = left[std::size_t{j} * w + i];
          best = {i, j};
        }
    return best;
  }

  // Mean remaining darkness of the pixels under samples 1..s of the step.
  double along(Point from, Point to) const {
    const Point d = to - from;
    // Two samples per pixel of length, and at least one so that the division holds for a
    // zero-length step. A length of 5 gives 10 samples; the start point itself is not sampled.
    const double s = std::max(std::ceil(2 * curve::hypot(d)), 1.0);
    double sum = 0;
    for (double j = 1; j <= s; ++j) {
      const double t = j / s;
      sum += at(std::floor(from.x + t * d.x), std::floor(from.y + t * d.y));
    }
    return sum / s;
  }

  // Sweeps a disc along the step at half-pixel spacing or closer and takes amount from each pixel
  // whose centre it covers. The discs overlap heavily, so the stamp makes a pixel lose amount once
  // per step, which requires a new step number for each call.
  void erase(Point from, Point to, double radius, std::int64_t reach, double amount, std::int32_t step) {
    const Point d = to - from;
    const double e = std::max(std::ceil(2 * curve::hypot(d)), 1.0);
    const double r2 = radius * radius;
    for (double k = 0; k <= e; ++k) {
      const double cx = from.x + (k / e) * d.x, cy = from.y + (k / e) * d.y;
      // Saturating keeps the conversion defined for huge coordinates; the loop bounds then clip
      // the disc's square to the image.
      const auto pi = kv::saturate_cast<std::int64_t>(std::floor(cx)), pj = kv::saturate_cast<std::int64_t>(std::floor(cy));
      for (std::int64_t j = std::max<std::int64_t>(pj - reach, 0); j <= std::min<std::int64_t>(pj + reach, h - 1); ++j)
        for (std::int64_t i = std::max<std::int64_t>(pi - reach, 0); i <= std::min<std::int64_t>(pi + reach, w - 1);
             ++i) {
          const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
          if (dx * dx + dy * dy > r2) continue;
          const std::size_t k2 = static_cast<std::size_t>(j) * w + static_cast<std::size_t>(i);
          if (stamp[k2] == step) continue;
          stamp[k2] = step;
          const double v = left[k2], after = std::max(v - amount, 0.0);
          left[k2] = after;
          // Subtracts what was really removed, not amount: a pixel at 0.1 erased by 0.3 lowers the
          // sum by 0.1. Otherwise the block sums would fall below the darkness their pixels still
          // hold.
          sums[(static_cast<std::size_t>(j) / block) * bw + static_cast<std::size_t>(i) / block] -= v - after;
        }
    }
  }
};

// A Catmull-Rom curve through the points (ends repeated) when asked and
// there are at least three of them, else straight lines.
void write_stroke(const std::vector<Point>& pts, bool curves, halftone::StrokePath& out) {
  // Needs at least one point, since the path opens at pts[0].
  curve::BezPath path;
  path.move_to(pts[0]);
  const std::size_t n = pts.size();
  if (!curves || n < 3) {
    for (std::size_t j = 1; j < n; ++j) path.line_to(pts[j]);
  } else {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // The control points lie a sixth of the way along the chord between each end's neighbours,
      // and a missing neighbour is replaced by the end point itself. For x values 0, 6, 12 the
      // first segment gets c1 = 0 + 6 / 6 = 1 and c2 = 6 - 12 / 6 = 4.
      const Point c1 = pts[j] + (pts[j + 1] - pts[j > 0 ? j - 1 : 0]) / 6;
      const Point c2 = pts[j + 1] - (pts[std::min(j + 2, n - 1)] - pts[j]) / 6;
      path.curve_to(c1, c2, pts[j + 1]);
    }
  }
  out.push_path(path, curve::Affine::identity());
}

}  // namespace

kv::Result<halftone::StrokePath> render_sketch(const halftone::DarknessField& field,
                                               const halftone::HalftoneOptions& opts, double work_scale) {
  halftone::StrokePath out;
  // Must come before the search, which divides by the block count per row and reads a first pixel.
  if (field.width == 0 || field.height == 0) return kv::fail(too_uniform);
  const double step_len = std::max(opts.segment * work_scale, 2.0);
  const double radius = std::max(opts.line_width * work_scale, 1.0);
  const auto reach = kv::saturate_cast<std::int64_t>(std::ceil(radius));
  const std::uint32_t tests = opts.tests, run = opts.run, budget = opts.segments;
  Canvas canvas(field);
  rng::Pcg32 gen = rng::Pcg32::from_seed(opts.rng_seed);
  std::uint32_t steps = 0;
  std::uint64_t drawn = 0;
  std::vector<Point> stroke;
  while (steps < budget) {
    const std::size_t b = canvas.darkest_block();
    // One number is drawn per stroke, whatever its length, so the seed and the stroke count fix
    // the generator's state.
    const double u = gen.next_f64();
    double value = 0;
    const auto [pi, pj] = canvas.darkest_pixel(b, value);
    if (value < min_darkness) break;
    // Turns the whole fan of directions by a fraction of one gap: with 4 tests and u = 0.5 the fan
    // starts at 45 degrees.
    const double theta0 = u * two_pi / tests;
    stroke.assign(1, Point{pi + 0.5, pj + 0.5});
    Point cur = stroke[0], last{};
    double first_dark = 0;
    for (std::uint32_t attempt = 0; attempt < run && steps < budget; ++attempt) {
      // Until a second point exists, last holds no direction and first_dark no reference, so the
      // turn test is skipped and only the fixed minimum applies.
      const bool first = stroke.size() == 1;
      bool found = false;
      Point best_end;
      double best_dark = 0;
      for (std::uint32_t n = 0; n < tests; ++n) {
        const double th = n * two_pi / tests + theta0;
        const Point dir{std::cos(th), std::sin(th)};
        if (!first && curve::dot(dir, last) < -0.4999999999999998) continue;
        const Point end{cur.x + step_len * dir.x, cur.y + step_len * dir.y};
        if (!(end.x >= 0 && end.x < canvas.w && end.y >= 0 && end.y < canvas.h)) continue;
        const double dark = canvas.along(cur, end);
        if (!found || dark > best_dark) {
          found = true;
          best_end = end;
          best_dark = dark;
        }
      }
      if (!found) break;
      // Later steps must keep 60% of the first step's darkness: a first step of 0.5 sets the limit
      // to 0.3, while 0.05 would give 0.03 and is raised to 0.04.
      const double limit = first ? min_darkness : std::max(0.6 * first_dark, min_darkness);
      if (best_dark < limit) break;
      if (first) first_dark = best_dark;
      // Erasing before the next attempt makes the ground just covered less attractive. The counter
      // doubles as the stamp, so it may only advance after this call.
      canvas.erase(cur, best_end, radius, reach, opts.erase, static_cast<std::int32_t>(steps));
      stroke.push_back(best_end);
      last = best_end - cur;
      cur = best_end;
      ++steps;
    }
    // A lone start point has erased nothing and used no budget, so another round would begin at
    // the same pixel with only the angle changed.
    if (stroke.size() < 2) break;
    write_stroke(stroke, opts.curves, out);
    ++drawn;
  }
  if (drawn == 0) return kv::fail(too_uniform);
  return out;
}

}  // namespace sketch
