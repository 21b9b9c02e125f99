/*
 * Replaces straight-sided subpaths with fitted curves when that saves anchors. A subpath is
 * resampled at even steps along its edges, fitted within the tolerance t, and swapped for the
 * result only if it comes back as one subpath with fewer anchors. Subpaths with handles or too few
 * anchors, and everything when t is not above zero, are copied unchanged and in order.
 */
#include "zarvik-editor/cutting/refit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "zarvik-core/geom/fit.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

constexpr double kCornerAngle = 50 * std::numbers::pi / 180;
constexpr std::size_t kMinAnchors = 4;

bool straight_only(const model::SubPath& sp) {
  return std::none_of(sp.anchors.begin(), sp.anchors.end(),
                      [](const model::Anchor& a) { return a.handle_in || a.handle_out; });
}

// Needs at least one anchor, as n - 1 would wrap; the caller's kMinAnchors test ensures it.
std::vector<curve::Point> resampled(const model::SubPath& sp, double step) {
  std::vector<curve::Point> out;
  const std::size_t n = sp.anchors.size();
  const std::size_t edges = sp.closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const curve::Point a{sp.anchors[i].point.x, sp.anchors[i].point.y};
    const curve::Point b{sp.anchors[(i + 1) % n].point.x, sp.anchors[(i + 1) % n].point.y};
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Rounding up keeps the spacing within step: an edge of 12 with step 5 gets 3 parts of 4.
    const auto parts = static_cast<std::size_t>(std::max(1.0, std::ceil(len / step)));
    for (std::size_t k = 0; k < parts; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(parts);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  // Edges add only their starting point, so an open path still lacks its end.
  if (!sp.closed) out.push_back({sp.anchors.back().point.x, sp.anchors.back().point.y});
  return out;
}

}  // namespace

model::VectorPath refit_polygons(const model::VectorPath& path, double t) {
  model::VectorPath out;
  const double step = std::max(0.5, 5 * t);
  for (const model::SubPath& sp : path.subpaths) {
    if (sp.anchors.size() < kMinAnchors || !straight_only(sp) || !(t > 0)) {
      out.subpaths.push_back(sp);
      continue;
    }
    const std::vector<curve::Point> pts = resampled(sp, step);
    const fit::FitParams params{t, kCornerAngle, step, 0};
    model::VectorPath fitted = path::from_bezpath(fit::fit_curves(pts, sp.closed, params));
    if (fitted.subpaths.size() == 1 && fitted.subpaths[0].anchors.size() < sp.anchors.size())
      out.subpaths.push_back(std::move(fitted.subpaths[0]));
    else
      out.subpaths.push_back(sp);
  }
  return out;
}

}  // namespace cutting
