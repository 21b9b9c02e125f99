/*
 * Turns paths into filled shapes, each an outer ring with its holes. Contours are first flattened
 * and cleaned into rings with a signed area, then sorted into outers and holes by how many other
 * contours surround them. The sign of the area records the winding, which the nesting step uses to
 * give outers and holes opposite directions. Vector paths take a separate route and leave the
 * nesting to the boolean code.
 */
#include "zarvik-core/geom/extrude.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/curve_flatten.h"

namespace extrude {
namespace {

bool near(const overlay::Point& a, const overlay::Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy) <= kMergeDistance;
}

// The area as 1/2 sum (y_(i-1) + y_i)(x_(i-1) - x_i), closing edge included.
double contour_area(const overlay::Ring& ring) {
  const std::size_t n = ring.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const overlay::Point& prev = ring[(i + n - 1) % n];
    const overlay::Point& cur = ring[i];
    sum += (prev.y + cur.y) * (prev.x - cur.x);
  }
  return 0.5 * sum;
}

// Even-odd crossing test of p against a ring.
bool inside(const overlay::Ring& ring, const overlay::Point& p) {
  bool in = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const overlay::Point& a = ring[j];
    const overlay::Point& b = ring[i];
    // Comparing both ends with > counts a vertex level with p on one side only, and skips
    // horizontal edges, so the division never sees a zero height.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

struct Box {
  double x0, y0, x1, y1;
  bool contains(const overlay::Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Needs a non-empty ring; path_contours passes on none with fewer than three points.
Box box_of(const overlay::Ring& ring) {
  Box b{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const overlay::Point& p : ring) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

}  // namespace

std::vector<Contour> path_contours(const curve::BezPath& path) {
  std::vector<Contour> out;
  for (const curve::Polyline& line : curve::flatten_polylines(path, kFlattenAccuracy)) {
    if (!line.closed || line.points.size() < 2) continue;
    overlay::Ring ring;
    ring.reserve(line.points.size());
    for (const curve::Point& p : line.points) ring.push_back({p.x, p.y});
    while (ring.size() > 1 && near(ring.back(), ring.front())) ring.pop_back();
    // Rings are closed implicitly, so the repeated closing points have been stripped by now.
    if (ring.size() <= 1) continue;
    overlay::Ring kept;
    kept.reserve(ring.size());
    for (const overlay::Point& p : ring) {
      // Comparing with the last kept point, not the previous input point, means a run of tiny
      // steps still leaves a point once it has drifted far enough.
      if (kept.empty() || !near(p, kept.back())) kept.push_back(p);
    }
    if (kept.size() < 3 || kept.size() > kMaxContourPoints) continue;
    const double area = contour_area(kept);
    // The negated test also drops a contour whose area is NaN.
    if (!(std::fabs(area) > kMinContourArea)) continue;
    out.push_back({std::move(kept), area});
  }
  return out;
}

// Even depth makes an outer, odd depth a hole. A ring holding a second ring that holds a third
// gives depths 0, 1, 2, hence two shapes, the first with one hole.
std::vector<overlay::Shape> nest_contours(const curve::BezPath& path) {
  std::vector<Contour> contours = path_contours(path);
  const std::size_t n = contours.size();
  // Bounding boxes first: only contours whose box holds the point are walked.
  std::vector<Box> boxes(n);
  for (std::size_t i = 0; i < n; ++i) boxes[i] = box_of(contours[i].points);
  std::vector<std::size_t> by_x0(n);
  for (std::size_t i = 0; i < n; ++i) by_x0[i] = i;
  std::sort(by_x0.begin(), by_x0.end(), [&](std::size_t a, std::size_t b) { return boxes[a].x0 < boxes[b].x0; });
  auto containing = [&](const overlay::Point& p, std::size_t self, auto&& f) {
    for (std::size_t k : by_x0) {
      // The order by left edge makes this exit valid: later boxes start further right still.
      if (boxes[k].x0 > p.x) break;
      if (k == self || !boxes[k].contains(p)) continue;
      if (inside(contours[k].points, p)) f(k);
    }
  };
  std::vector<std::size_t> depth(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // The first vertex stands for the whole contour, which presumes that contours do not cross.
    containing(contours[i].points[0], i, [&](std::size_t) { ++depth[i]; });
  }
  std::vector<overlay::Shape> shapes;
  std::vector<std::ptrdiff_t> shape_of(n, -1);
  // All outers are placed before any hole, since a hole may come earlier in the path than its
  // parent.
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    shape_of[i] = static_cast<std::ptrdiff_t>(shapes.size());
    overlay::Ring ring = contours[i].points;
    // Outers leave with negative area, holes with positive.
    if (contours[i].area > 0) std::reverse(ring.begin(), ring.end());
    shapes.push_back({std::move(ring), {}});
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 == 0) continue;
    std::ptrdiff_t parent = -1;
    containing(contours[i].points[0], i, [&](std::size_t k) {
      if (depth[k] % 2 != 0) return;
      const double a = std::fabs(contours[k].area);
      // The smallest enclosing outer is the parent. Ties go to the lower index, so the result does
      // not hang on how the sort ordered equal left edges.
      if (parent < 0 || a < std::fabs(contours[parent].area) ||
          (a == std::fabs(contours[parent].area) && static_cast<std::ptrdiff_t>(k) < parent)) {
        parent = static_cast<std::ptrdiff_t>(k);
      }
    });
    if (parent < 0) continue;
    overlay::Ring ring = contours[i].points;
    if (contours[i].area < 0) std::reverse(ring.begin(), ring.end());
    shapes[shape_of[parent]].holes.push_back(std::move(ring));
  }
  return shapes;
}

std::vector<overlay::Shape> outline_shapes(const model::VectorPath& path) {
  std::vector<overlay::Shape> shapes;
  boolean::append_path_shapes(path, shapes);
  return shapes;
}

}  // namespace extrude
