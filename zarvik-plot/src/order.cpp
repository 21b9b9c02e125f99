// Nearest-neighbour ordering of one tool group.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "zarvik-plot/toolpath.h"

namespace toolpath {
namespace {

double dist2(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

struct Pick {
  std::size_t index = 0;
  bool reversed = false;
};

// The scan's rule for one path against the best so far: a strictly nearer
// first point takes it forwards, then a last point nearer than both takes
// it reversed.
bool consider(const PlannedPath& p, Point at, double& best, bool& reversed) {
  const double df = dist2(at, p.points.front());
  const double dl = dist2(at, p.points.back());
  bool taken = false;
  if (df < best) {
    best = df;
    reversed = false;
    taken = true;
  }
  if (dl < df && dl < best) {
    best = dl;
    reversed = true;
    taken = true;
  }
  return taken;
}

void emit(std::vector<PlannedPath>& out, PlannedPath&& p, bool reversed, Point& at) {
  if (reversed) std::reverse(p.points.begin(), p.points.end());
  at = p.points.back();
  out.push_back(std::move(p));
}

bool finite_ends(const PlannedPath& p) {
  return curve::is_finite(p.points.front()) && curve::is_finite(p.points.back());
}

}  // namespace

void order_paths_naive(std::vector<PlannedPath>& paths, Point start) {
  std::vector<PlannedPath> remaining = std::move(paths);
  std::vector<PlannedPath> out;
  out.reserve(remaining.size());
  Point at = start;
  while (!remaining.empty()) {
    double best = std::numeric_limits<double>::infinity();
    Pick pick;  // nothing comparable (NaN, overflow): the first path, forwards
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      bool rev = false;
      if (consider(remaining[i], at, best, rev)) pick = {i, rev};
    }
    PlannedPath chosen = std::move(remaining[pick.index]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick.index));
    emit(out, std::move(chosen), pick.reversed, at);
  }
  paths = std::move(out);
}

namespace {

// Both ends of every path in a k-d tree whose nodes count the ends still in
// play, so that emptied regions are skipped whole: a nearest-end search
// costs about log n wherever the tour has been.
class EndTree {
 public:
  explicit EndTree(const std::vector<PlannedPath>& paths) {
    ends_.reserve(2 * paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      ends_.push_back({paths[i].points.front(), static_cast<std::uint32_t>(i), 0});
      ends_.push_back({paths[i].points.back(), static_cast<std::uint32_t>(i), 1});
    }
    nodes_.reserve(4 * ends_.size() / kLeaf + 4);
    build(0, static_cast<std::uint32_t>(ends_.size()), -1);
    leaf_of_.resize(ends_.size());
    slot_of_.resize(ends_.size());
    for (std::size_t n = 0; n < nodes_.size(); ++n)
      if (nodes_[n].left < 0)
        for (std::uint32_t k = nodes_[n].lo; k < nodes_[n].hi; ++k) {
          leaf_of_[k] = static_cast<std::int32_t>(n);
          slot_of_[2 * ends_[k].path + ends_[k].last] = k;
        }
    dead_.assign(ends_.size(), false);
  }

  // The scan's choice: least squared distance, then the earlier path, then
  // its first point before its last.
  Pick nearest(Point at) const {
    Best b;
    search(0, at, b);
    return {b.path, b.last == 1};
  }

  void remove(std::uint32_t path) {
    for (std::uint32_t last : {0u, 1u}) {
      const std::uint32_t k = slot_of_[2 * path + last];
      dead_[k] = true;
      for (std::int32_t n = leaf_of_[k]; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent)
        --nodes_[static_cast<std::size_t>(n)].alive;
    }
  }

 private:
  static constexpr std::uint32_t kLeaf = 8;

  struct End {
    Point p;
    std::uint32_t path;
    std::uint32_t last;  // 0: the first point, 1: the last
  };
  struct Node {
    double x0, y0, x1, y1;  // box of the node's ends
    std::uint32_t lo, hi;   // its ends in ends_
    std::int32_t left, right, parent;
    std::uint32_t alive;
  };
  struct Best {
    double d = std::numeric_limits<double>::infinity();
    std::uint32_t path = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t last = 0;
  };

  std::int32_t build(std::uint32_t lo, std::uint32_t hi, std::int32_t parent) {
    Node n{INFINITY, INFINITY, -INFINITY, -INFINITY, lo, hi, -1, -1, parent, hi - lo};
    for (std::uint32_t k = lo; k < hi; ++k) {
      n.x0 = std::min(n.x0, ends_[k].p.x), n.y0 = std::min(n.y0, ends_[k].p.y);
      n.x1 = std::max(n.x1, ends_[k].p.x), n.y1 = std::max(n.y1, ends_[k].p.y);
    }
    const auto at = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(n);
    if (hi - lo <= kLeaf) return at;
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const bool by_x = n.x1 - n.x0 >= n.y1 - n.y0;
    std::nth_element(ends_.begin() + lo, ends_.begin() + mid, ends_.begin() + hi,
                     [by_x](const End& a, const End& b) { return by_x ? a.p.x < b.p.x : a.p.y < b.p.y; });
    const std::int32_t left = build(lo, mid, at);
    const std::int32_t right = build(mid, hi, at);
    nodes_[static_cast<std::size_t>(at)].left = left;
    nodes_[static_cast<std::size_t>(at)].right = right;
    return at;
  }

  // No end in the box is nearer than this. Rounding is monotonic, so the
  // bound never exceeds the squared distance the scan computes for an end
  // inside: a box is skipped only when strictly farther, ties included.
  static double box_dist2(const Node& n, Point at) {
    const double dx = at.x < n.x0 ? n.x0 - at.x : (at.x > n.x1 ? at.x - n.x1 : 0.0);
    const double dy = at.y < n.y0 ? n.y0 - at.y : (at.y > n.y1 ? at.y - n.y1 : 0.0);
    return dx * dx + dy * dy;
  }

  void search(std::int32_t index, Point at, Best& b) const {
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    if (n.alive == 0 || box_dist2(n, at) > b.d) return;
    if (n.left < 0) {
      for (std::uint32_t k = n.lo; k < n.hi; ++k) {
        if (dead_[k]) continue;
        const End& e = ends_[k];
        const double d = dist2(at, e.p);
        if (d < b.d || (d == b.d && (e.path < b.path || (e.path == b.path && e.last < b.last))))
          b = {d, e.path, e.last};
      }
      return;
    }
    const Node& l = nodes_[static_cast<std::size_t>(n.left)];
    const Node& r = nodes_[static_cast<std::size_t>(n.right)];
    if (box_dist2(l, at) <= box_dist2(r, at)) {
      search(n.left, at, b);
      search(n.right, at, b);
    } else {
      search(n.right, at, b);
      search(n.left, at, b);
    }
  }

  std::vector<End> ends_;
  std::vector<Node> nodes_;
  std::vector<std::int32_t> leaf_of_;  // by position in ends_
  std::vector<std::uint32_t> slot_of_;  // position in ends_ by 2 * path + last
  std::vector<bool> dead_;
};

}  // namespace

// Candidates are compared with the scan's own rule and ties go to the
// earlier path, so the result is the scan's order. With every end finite a
// squared distance can still overflow to infinity; the tree then compares
// infinities the same way, giving the scan's "first path, forwards".
void order_paths(std::vector<PlannedPath>& paths, Point start) {
  const std::size_t n = paths.size();
  if (n < 64 || n >= std::numeric_limits<std::uint32_t>::max() / 2 || !curve::is_finite(start) ||
      !std::all_of(paths.begin(), paths.end(), finite_ends)) {
    order_paths_naive(paths, start);
    return;
  }
  EndTree tree(paths);
  std::vector<PlannedPath> out;
  out.reserve(n);
  Point at = start;
  for (std::size_t left = n; left > 0; --left) {
    const Pick pick = tree.nearest(at);
    tree.remove(static_cast<std::uint32_t>(pick.index));
    emit(out, std::move(paths[pick.index]), pick.reversed, at);
  }
  paths = std::move(out);
}

}  // namespace toolpath
