/*
 * Covers an image with stamps whose size follows how dark the image is beneath them. The chosen
 * layout turns the darkness field into cells (centre, size, mean darkness), the cells are sorted
 * into reading order, and each one dark enough gets one or more nested copies of an outline
 * appended to a StrokePath. Outlines are about one unit across and centred near the origin, so a
 * single matrix scales, turns and places them. One seeded generator feeds first the grid jitter
 * and then the stamp angles, so the order of draws is part of the result.
 */
#include "zarvik-trace/halftone/shapes.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "zarvik-trace/halftone/stamps.h"

namespace halftone {

namespace {

constexpr double deg = 0.017453292519943295;
constexpr double kappa = 0.2761423749;  // half the circle's cubic control length

// Vertices with even k use r_even and those with odd k use r_odd, so equal radii give a regular
// polygon and unequal ones a star. The radii reach the corners: a square with r = 0.5 has sides of
// about 0.71, not 1.
curve::BezPath polygon(int n, double r_even, double r_odd, double start, curve::Vec2 shift = {0, 0}) {
  curve::BezPath p;
  for (int k = 0; k < n; ++k) {
    const double a = k * 2 * std::numbers::pi / n + start;
    const double r = k % 2 == 0 ? r_even : r_odd;
    const curve::Point v{r * std::cos(a) + shift.x, r * std::sin(a) + shift.y};
    if (k == 0) {
      p.move_to(v);
    } else {
      p.line_to(v);
    }
  }
  p.close_path();
  return p;
}

}  // namespace

curve::BezPath builtin_stamp(StampShape stamp) {
  const double pi = std::numbers::pi;
  switch (stamp) {
    case StampShape::circle: {
      curve::BezPath p;
      p.move_to({0.5, 0});
      p.curve_to({0.5, kappa}, {kappa, 0.5}, {0, 0.5});
      p.curve_to({-kappa, 0.5}, {-0.5, kappa}, {-0.5, 0});
      p.curve_to({-0.5, -kappa}, {-kappa, -0.5}, {0, -0.5});
      p.curve_to({kappa, -0.5}, {0.5, -kappa}, {0.5, 0});
      p.close_path();
      return p;
    }
    case StampShape::square: return polygon(4, 0.5, 0.5, -pi / 4);
    case StampShape::diamond: return polygon(4, 0.5, 0.5, 0);
    // The shift centres the triangle by height: its corners lie at y = -0.5 and 0.25, which become
    // -0.375 and 0.375.
    case StampShape::triangle: return polygon(3, 0.5, 0.5, -pi / 2, {0, 0.125});
    case StampShape::hexagon: return polygon(6, 0.5, 0.5, 0);
    case StampShape::star: return polygon(10, 0.5, 0.22, -pi / 2);
    case StampShape::plus: {
      static constexpr curve::Point v[] = {{-0.15, -0.5}, {0.15, -0.5},  {0.15, -0.15}, {0.5, -0.15},
                                           {0.5, 0.15},   {0.15, 0.15},  {0.15, 0.5},   {-0.15, 0.5},
                                           {-0.15, 0.15}, {-0.5, 0.15},  {-0.5, -0.15}, {-0.15, -0.15}};
      curve::BezPath p;
      p.move_to(v[0]);
      for (std::size_t k = 1; k < std::size(v); ++k) p.line_to(v[k]);
      p.close_path();
      return p;
    }
    case StampShape::text:
    case StampShape::custom: break;
  }
  return {};
}

// Splits squares from an explicit stack until each is even enough or too small to halve. The stack
// yields cells in no useful order, so the caller has to sort them.
std::vector<StampCell> quadtree_cells(const DarknessField& f, double root, double min_cell, double detail) {
  const double w = f.width, h = f.height;
  const auto nx = static_cast<std::int64_t>(std::max(std::ceil(w / root), 1.0));
  const auto ny = static_cast<std::int64_t>(std::max(std::ceil(h / root), 1.0));
  // The root squares may overhang the image, and the excess is shared between opposite edges. With
  // w = 100 and root = 32, four columns span 128 and ox is -14.
  const double ox = (w - root * static_cast<double>(nx)) * 0.5, oy = (h - root * static_cast<double>(ny)) * 0.5;
  struct Square {
    double x0, y0, x1, y1;
  };
  std::vector<Square> stack;
  for (std::int64_t r = 0; r < ny; ++r) {
    for (std::int64_t c = 0; c < nx; ++c) {
      const double x0 = static_cast<double>(c) * root + ox, y0 = static_cast<double>(r) * root + oy;
      stack.push_back({x0, y0, x0 + root, y0 + root});
    }
  }
  std::vector<StampCell> cells;
  while (!stack.empty()) {
    const Square q = stack.back();
    stack.pop_back();
    const auto stats = box_sum(f, q.x0, q.y0, q.x1, q.y1);
    if (!stats) continue;
    const double size = q.x1 - q.x0;
    // A square is halved only if its halves stay at least min_cell wide: with min_cell 4, size 8
    // may split but size 7 may not. The 1e-9 lets a size that rounding left just under the limit
    // still split.
    if (size > 2 * min_cell - 1e-9 && stats->deviation > detail) {
      const double half = size * 0.5, xm = q.x0 + half, ym = q.y0 + half;
      stack.push_back({q.x0, q.y0, xm, ym});
      stack.push_back({xm, q.y0, q.x0 + size, ym});
      stack.push_back({q.x0, ym, xm, q.y0 + size});
      stack.push_back({xm, ym, q.x0 + size, q.y0 + size});
      continue;
    }
    const double cx = (q.x0 + q.x1) * 0.5, cy = (q.y0 + q.y1) * 0.5;
    // A leaf that overlaps the image but has its centre outside is dropped, so no stamp is centred
    // off the image.
    if (cx >= 0 && cx < w && cy >= 0 && cy < h) cells.push_back({cx, cy, size, stats->mean});
  }
  return cells;
}

std::vector<StampCell> grid_cells(const DarknessField& f, const HalftoneOptions& o, double cell, rng::Pcg32& gen) {
  const double w = f.width, h = f.height;
  const double theta = o.angle * deg, ct = std::cos(theta), st = std::sin(theta);
  // Half the diagonal, in cells, reaches the corners at any angle. Since n does not depend on the
  // angle, turning the grid leaves the number of random draws unchanged.
  const auto n = static_cast<std::int64_t>(std::ceil(std::hypot(w, h) * 0.5 / cell));
  std::vector<StampCell> cells;
  for (std::int64_t j = -n; j <= n; ++j) {
    // The test is != 0 rather than == 1 because j % 2 is -1 for negative odd rows.
    const double shift = o.interleave && j % 2 != 0 ? 0.5 : 0.0;
    for (std::int64_t i = -n; i <= n; ++i) {
      // Both numbers are drawn before the bounds test and even with zero jitter, so each lattice
      // position keeps its own pair whatever falls outside the image.
      const double u1 = gen.next_f64(), u2 = gen.next_f64();
      const double lx = (static_cast<double>(i) + shift) * cell + (u1 - 0.5) * o.jitter * cell;
      const double ly = static_cast<double>(j) * cell + (u2 - 0.5) * o.jitter * cell;
      const double x = ct * lx - st * ly + w / 2, y = st * lx + ct * ly + h / 2;
      if (!(x >= 0 && x < w && y >= 0 && y < h)) continue;
      const auto stats = box_sum(f, x - cell / 2, y - cell / 2, x + cell / 2, y + cell / 2);
      if (stats) cells.push_back({x, y, cell, stats->mean});
    }
  }
  return cells;
}

std::vector<StampCell> scatter_cells(const DarknessField& f, const std::vector<voronoi::Point>& points) {
  const auto dia = voronoi::voronoi_cells(points, {0, 0, double(f.width), double(f.height)}, false);
  std::vector<StampCell> cells;
  const std::size_t count = std::min(dia.cells.size(), dia.sites.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& poly = dia.cells[i];
    if (poly.size() < 3) continue;
    // The side of a square with the same area as the polygon, so an area of 144 gives size 12
    // whatever its shape.
    const double size = std::sqrt(std::abs(voronoi::polygon_area(poly)));
    if (size <= 1e-9) continue;
    double x0 = poly[0].x, y0 = poly[0].y, x1 = x0, y1 = y0;
    for (const auto& p : poly) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const auto& site = dia.sites[i];
    // The mean is taken over the polygon's bounding box, which can include parts of neighbouring
    // cells. If the box yields no statistics, the darkness at the site stands in.
    const auto stats = box_sum(f, x0, y0, x1, y1);
    cells.push_back({site.x, site.y, size, stats ? stats->mean : darkness_at(f, site.x, site.y)});
  }
  return cells;
}

// Orders cells by horizontal band, then left to right. With band 10, y = 12 and y = 18 share band
// 1 and are ordered by x alone. strong_order ranks even NaN, which keeps the comparison valid for
// the sort.
void sort_cells(std::vector<StampCell>& cells, double band) {
  std::stable_sort(cells.begin(), cells.end(), [band](const StampCell& a, const StampCell& b) {
    const auto by_band = std::strong_order(std::floor(a.y / band), std::floor(b.y / band));
    if (by_band != 0) return by_band < 0;
    return std::strong_order(a.x, b.x) < 0;
  });
}

kv::Result<StrokePath> shapes(const PatternInput& in, const std::vector<curve::BezPath>& outlines,
                              PointPlacer place) {
  const HalftoneOptions& o = in.opts;
  std::vector<curve::BezPath> set;
  if (o.stamp == StampShape::text || o.stamp == StampShape::custom) {
    set = unit_stamps(outlines);
    // An empty set must stop here, because the stamp is later picked with k % set.size().
    if (set.empty()) return kv::fail(o.stamp == StampShape::text ? no_text_stamp : no_custom_stamp);
  } else {
    set.push_back(builtin_stamp(o.stamp));
  }
  rng::Pcg32 gen = rng::Pcg32::from_seed(o.rng_seed);
  const double min_cell = std::max(o.min_cell * in.work_scale, 1.0);
  const double cell = std::max(o.cell * in.work_scale, 2.0);
  const double w = in.field.width, h = in.field.height;

  std::vector<StampCell> cells;
  double band = 1, rot = 0;
  switch (o.layout) {
    case StampLayout::quadtree:
      // The root is at least twice min_cell, so even a small max_cell leaves room for one split.
      cells = quadtree_cells(in.field, std::max(o.max_cell * in.work_scale, 2 * min_cell), min_cell, o.detail);
      band = min_cell;
      break;
    case StampLayout::grid:
      cells = grid_cells(in.field, o, cell, gen);
      band = cell;
      // Grid stamps turn with the lattice; the other layouts keep rot at 0.
      rot = o.angle * deg;
      break;
    case StampLayout::scatter: {
      KV_TRY(auto points, place(in.field, o));
      cells = scatter_cells(in.field, points);
      band = std::max(std::sqrt(w * h / o.count), 1.0);
      break;
    }
  }
  // Sorting comes before the loop because a cell's position decides both its random angle and
  // which stamp of the set it gets.
  sort_cells(cells, band);

  const double gap = std::max(o.line_width * in.work_scale, 0.3) * 1.5;
  const bool scatter = o.layout == StampLayout::scatter;
  StrokePath out;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const StampCell& c = cells[k];
    const double u = gen.next_f64();  // taken for every cell, so skipped cells keep later ones in step
    if (c.darkness < 0.04) continue;
    const double phi = (2 * u - 1) * o.random_angle * deg + rot;
    // Scatter stamps keep a minimum size so that light areas stay visible: at darkness 0.5 and
    // coverage 1, a cell of 20 gives 14 there and 10 in the other layouts.
    const double base = c.size * o.coverage * (scatter ? 0.6 * c.darkness + 0.4 : c.darkness);
    const double cp = std::cos(phi), sp = std::sin(phi);
    const curve::BezPath& stamp = set[k % set.size()];
    for (std::uint32_t r = 0; r < o.rings; ++r) {
      // Each ring is inset by gap on both sides of a unit-wide stamp. With base 20 and gap 3 the
      // sizes are 20, 14, 8 and 2; the next would be -4, so the loop ends even if more rings were
      // asked for.
      const double s = base - 2.0 * r * gap;
      if (s < 0.3) break;
      out.push_path(stamp, curve::Affine{s * cp, s * sp, -s * sp, s * cp, c.x, c.y});
    }
  }
  return out;
}

}  // namespace halftone
