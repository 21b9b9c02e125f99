// Difference and intersection on top of the union: winding arithmetic over
// normalised operands, so one sweep answers each.
#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/overlay.h"

namespace overlay {
namespace {

// Rings of a non-zero union: winding 1 inside, 0 outside.
std::vector<Ring> normalised_rings(const std::vector<Shape>& shapes, bool reversed) {
  std::vector<Ring> out;
  for (auto& s : union_shapes(shapes, FillRule::NonZero)) {
    out.push_back(std::move(s.outer));
    for (auto& h : s.holes) out.push_back(std::move(h));
  }
  if (reversed)
    for (auto& r : out) std::reverse(r.begin(), r.end());
  return out;
}

}  // namespace

std::vector<Shape> difference(const std::vector<Shape>& a, const std::vector<Shape>& b) {
  std::vector<Ring> rings = normalised_rings(a, false);
  if (rings.empty()) return {};
  for (auto& r : normalised_rings(b, true)) rings.push_back(std::move(r));
  return union_rings(rings, FillRule::Positive);
}

std::vector<Shape> intersection(const std::vector<Shape>& a, const std::vector<Shape>& b) {
  std::vector<Ring> rings = normalised_rings(a, false);
  std::vector<Ring> second = normalised_rings(b, false);
  if (rings.empty() || second.empty()) return {};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (auto& r : second) rings.push_back(std::move(r));
  for (const auto& r : rings)
    for (const auto& p : r) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  // A clockwise ring around both takes one off everywhere: only where both
  // operands cover the winding stays above zero.
  x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
  rings.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return union_rings(rings, FillRule::Positive);
}

}  // namespace overlay
