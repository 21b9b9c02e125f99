// Hidden lines: a depth buffer of the model's nearest surface over the
// drawing box, and lines sampled against it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "slicer_parts.h"

namespace slicing::parts {
namespace {

// Lower than any finite depth, so the first triangle over a cell wins without a special case.
constexpr float kEmpty = -std::numeric_limits<float>::infinity();
// Cell centres just outside a triangle still count, so that neighbouring
// triangles leave no empty cracks between them.
constexpr double kInsideTolerance = -0.002;

}  // namespace

DepthBuffer::DepthBuffer(std::uint32_t cells, double size)
    : cells_(cells), cell_(size / cells), depth_(std::size_t(cells) * cells, kEmpty) {}

void DepthBuffer::add_triangle(const Projected& a, const Projected& b, const Projected& c) {
  // In cell units.
  const double ax = a.x / cell_, ay = a.y / cell_, bx = b.x / cell_, by = b.y / cell_;
  const double cx = c.x / cell_, cy = c.y / cell_;
  const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  // A triangle seen edge-on covers no cells, and its zero area could not be divided by below.
  if (area == 0 || !std::isfinite(area)) return;
  const double n = cells_;
  // The box is clamped to the grid while still in doubles, so a corner far off the page cannot
  // overflow the integer loop bounds.
  const double x0 = std::max(0.0, std::floor(std::min({ax, bx, cx}) - 0.5));
  const double x1 = std::min(n - 1, std::ceil(std::max({ax, bx, cx}) + 0.5));
  const double y0 = std::max(0.0, std::floor(std::min({ay, by, cy}) - 0.5));
  const double y1 = std::min(n - 1, std::ceil(std::max({ay, by, cy}) + 0.5));
  if (x0 > x1 || y0 > y1) return;
  const double inv = 1.0 / area;
  for (auto y = std::int64_t(y0); y <= std::int64_t(y1); ++y) {
    const double py = double(y) + 0.5;
    float* row = depth_.data() + std::size_t(y) * cells_;
    for (auto x = std::int64_t(x0); x <= std::int64_t(x1); ++x) {
      const double px = double(x) + 0.5;
      // Dividing by the signed area makes the weights positive inside for either winding, so front
      // and back faces both fill.
      const double wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inv;
      const double wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inv;
      const double wc = 1.0 - wa - wb;
      if (wa < kInsideTolerance || wb < kInsideTolerance || wc < kInsideTolerance) continue;
      const auto z = float(wa * a.z + wb * b.z + wc * c.z);
      // A larger z is nearer the viewer, so keeping the largest makes the order of the triangles
      // irrelevant.
      if (z > row[x]) row[x] = z;
    }
  }
}

namespace {

bool sample_visible(const DepthBuffer& depth, const Window& w, double x, double y, double z) {
  const std::int64_t n = depth.cells();
  const auto cx = std::int64_t(std::floor(x / depth.cell_size()));
  const auto cy = std::int64_t(std::floor(y / depth.cell_size()));
  // Perspective can push points off the page, where no depth is recorded to hide them.
  if (cx < 0 || cy < 0 || cx >= n || cy >= n) return true;
  double nearest_far = std::numeric_limits<double>::infinity();
  bool any = false;
  for (std::int64_t j = cy - w.half; j <= cy + w.half; ++j) {
    for (std::int64_t i = cx - w.half; i <= cx + w.half; ++i) {
      const bool inside = i >= 0 && j >= 0 && i < n && j < n;
      const float d = inside ? depth.at(i, j) : kEmpty;
      if (d == kEmpty) {
        if (w.empty_is_visible) return true;
        continue;
      }
      any = true;
      // Keeps the farthest of the surfaces in the window, so a line beside a depth step is not
      // hidden by the nearer side alone.
      nearest_far = std::min(nearest_far, double(d));
    }
  }
  // With cells at 0.30 and 0.10 and a tolerance of 0.01, a sample at 0.095 is visible and one at
  // 0.05 is hidden.
  return !any || z >= nearest_far - w.tolerance;
}

}  // namespace

void visible_runs(const DepthBuffer& depth, const Window& window, const Polyline& line, std::vector<Polyline>& out) {
  const auto& p = line.points;
  if (p.size() < 2) return;
  const std::size_t segments = line.closed ? p.size() : p.size() - 1;
  std::vector<Projected> samples;
  std::vector<bool> seen;
  for (std::size_t s = 0; s < segments; ++s) {
    const Projected& a = p[s];
    const Projected& b = p[(s + 1) % p.size()];
    const double cells = std::hypot(b.x - a.x, b.y - a.y) / depth.cell_size();
    // About one sample per cell crossed, from 1 to 400: a segment 2.3 cells long gets 3.
    const auto n = std::size_t(std::max(1.0, std::min(400.0, std::ceil(cells))));
    for (std::size_t k = 0; k < n; ++k) {
      // Samples sit in the middle of equal parts, so the segment's end points, which neighbours
      // share, are not sampled twice.
      const double t = (double(k) + 0.5) / double(n);
      Projected q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
      samples.push_back(q);
      seen.push_back(sample_visible(depth, window, q.x, q.y, q.z));
    }
  }
  // The original line goes out here, with its exact points and closed flag; the runs below are
  // open and made of samples.
  if (std::all_of(seen.begin(), seen.end(), [](bool v) { return v; })) {
    out.push_back(line);
    return;
  }
  // A closed line starts just after a hidden sample, so that a run crossing
  // its seam stays whole.
  std::size_t first = 0;
  // This stops because the check above left at least one hidden sample.
  if (line.closed)
    while (seen[first]) ++first;
  Polyline run;
  auto flush = [&] {
    // A single visible sample makes no line and is dropped.
    if (run.points.size() >= 2) out.push_back(std::move(run));
    run = Polyline{};
  };
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = (first + i) % samples.size();
    if (seen[at]) run.points.push_back(samples[at]);
    else flush();
  }
  // The last run may reach the end without meeting a hidden sample.
  flush();
}

}  // namespace slicing::parts
