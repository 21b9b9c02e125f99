/*
 * Triangulates a polygon with holes by ear clipping and returns index triples into the points of
 * all rings laid end to end, outer ring first. Cutter links each ring into a circular list, joins
 * the holes to the outer ring with bridges, then cuts off convex corners that hold no other
 * blocking corner. Larger inputs use a z-order index to find blocking corners quickly. When no ear
 * is left, cut moves on to cleaning, then local repairs, then splitting the ring in two, and each
 * half starts again from the first pass with a new index.
 */
#include "zarvik-core/geom/earcut.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace earcut {
namespace {

struct Node {
  std::uint32_t i = 0;
  double x = 0, y = 0;
  Node* prev = nullptr;
  Node* next = nullptr;
  // Negative means not computed yet. Real codes use 30 bits, so they can't collide with this mark.
  std::int32_t z = -1;
  std::uint32_t pos = 0;  // place in the z-order index
  // Set on holes made of a single point, so that filter does not drop them as duplicate or flat
  // corners.
  bool steiner = false;
  bool removed = false;
};

// One entry of the z-order index: the ring's nodes sorted by their code.
struct ZEntry {
  std::uint32_t z;
  Node* node;
};

constexpr int kZBits = 15;  // grid cells per side: 2^15
constexpr double kZMax = (1 << kZBits) - 1;

// Kept between calls on one thread so that triangulating many rings does
// not map fresh pages for every one.
struct Scratch {
  std::vector<Node> nodes;
  std::vector<ZEntry> zs;
};

class Cutter {
 public:
  explicit Cutter(Scratch& scratch) : first_(scratch.nodes), zs_(scratch.zs) {}

  std::vector<std::uint32_t> run(const std::vector<std::vector<curve::Point>>& rings) {
    std::size_t total = 0;
    for (const auto& r : rings) total += r.size();
    // Fewer than three outer points enclose nothing, so the result is empty whatever the holes
    // are.
    if (rings.empty() || rings[0].size() < 3) return {};
    // Every point, two bridge ends per hole; splits add more later.
    first_.assign(total + 2 * rings.size() + 16, Node{});
    // The links are raw pointers into this buffer, so it must not be resized again during the run;
    // new_node takes extra nodes from separate blocks.
    free_ = first_.data();
    block_end_ = free_ + first_.size();
    out_.reserve(3 * (total + 2 * rings.size()));
    std::uint32_t start = 0;
    Node* outer = linked(rings[0], start, true);
    start += static_cast<std::uint32_t>(rings[0].size());
    if (!outer || outer->next == outer->prev) return {};
    if (rings.size() > 1) outer = eliminate_holes(rings, start, outer);
    // Small inputs skip the index and let is_ear walk the ring.
    if (total > 80) {
      min_x_ = max_x_ = outer->x;
      min_y_ = max_y_ = outer->y;
      bool finite = true;
      for (const auto& r : rings)
        for (const auto& p : r) {
          finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
          min_x_ = std::min(min_x_, p.x), min_y_ = std::min(min_y_, p.y);
          max_x_ = std::max(max_x_, p.x), max_y_ = std::max(max_y_, p.y);
        }
      const double size = std::max(max_x_ - min_x_, max_y_ - min_y_);
      // One scale serves both axes, taken from the longer side. A non-finite point or zero size
      // gives 0, which turns the index off and keeps NaN out of the integer grid.
      inv_size_ = finite && size > 0 && std::isfinite(size) ? kZMax / size : 0.0;
      hashed_ = inv_size_ != 0;
    }
    cut(outer, 0);
    return std::move(out_);
  }

 private:
  Node* insert(std::uint32_t i, const curve::Point& p, Node* last) {
    Node* n = new_node();
    n->i = i;
    n->x = p.x;
    n->y = p.y;
    if (!last) {
      n->prev = n->next = n;
    } else {
      n->next = last->next;
      n->prev = last;
      last->next->prev = n;
      last->next = n;
    }
    return n;
  }

  // The removed node keeps its own prev and next. filter and cure_local_intersections read them
  // right after the call, so don't clear them here.
  void remove(Node* p) {
    p->next->prev = p->prev;
    p->prev->next = p->next;
    p->removed = true;
    ++dead_;
  }

  // Clipped nodes stay in the index until they are an eighth of it, then the
  // index drops them, so the scans don't slow down as the ring shrinks.
  void compact_index() {
    std::size_t kept = 0;
    for (const ZEntry& e : zs_)
      if (!e.node->removed) {
        e.node->pos = static_cast<std::uint32_t>(kept);
        zs_[kept++] = e;
      }
    zs_.resize(kept);
    dead_ = 0;
  }

  static bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }
  // Negative for a convex corner of the outer ring, positive for a reflex one, zero for a flat
  // one. The points (0,0), (1,0), (1,1) give 0 * 0 - 1 * 1 = -1.
  static double area(const Node* p, const Node* q, const Node* r) {
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
  }

  // Counter-clockwise in y-up for the outer ring, clockwise for holes.
  Node* linked(const std::vector<curve::Point>& ring, std::uint32_t start, bool clockwise) {
    Node* last = nullptr;
    const bool ccw = signed_area2(ring) > 0;
    // Internally the outer ring runs with negative `area` turns (clockwise
    // in y-down terms), which is counter-clockwise in y-up.
    if (clockwise == ccw) {
      for (std::size_t k = 0; k < ring.size(); ++k) last = insert(start + static_cast<std::uint32_t>(k), ring[k], last);
    } else {
      for (std::size_t k = ring.size(); k-- > 0;) last = insert(start + static_cast<std::uint32_t>(k), ring[k], last);
    }
    // A ring that repeats its first point at the end loses the repeat, as a zero-length edge would
    // give no usable corner.
    if (last && equals(last, last->next)) {
      Node* n = last->next;
      remove(last);
      last = n;
    }
    return last;
  }

  // Drops repeated points and flat corners from start up to end, or around the whole ring when end
  // is left out. Returns a node that is still linked, which callers must use in place of their old
  // pointer because that node may be gone.
  Node* filter(Node* start, Node* end = nullptr) {
    if (!start) return start;
    if (!end) end = start;
    Node* p = start;
    bool again;
    do {
      again = false;
      if (!p->steiner && (equals(p, p->next) || area(p->prev, p, p->next) == 0)) {
        remove(p);
        // Step back and move the end mark too: the previous corner has a new neighbour and may
        // have become flat itself.
        p = end = p->prev;
        if (p == p->next) break;
        again = true;
      } else {
        p = p->next;
      }
    } while (again || p != end);
    return end;
  }

  void cut(Node* ear, int pass) {
    if (!ear) return;
    // Passes 1 and 2 reuse the index from pass 0, since they only remove nodes. Splitting adds
    // nodes, so its halves must come back in through pass 0.
    if (pass == 0 && hashed_) index_curve(ear);
    Node* stop = ear;
    while (ear->prev != ear->next) {
      Node* prev = ear->prev;
      Node* next = ear->next;
      if (hashed_ && dead_ * 8 > zs_.size()) compact_index();
      if (hashed_ ? is_ear_hashed(ear) : is_ear(ear)) {
        out_.push_back(prev->i);
        out_.push_back(ear->i);
        out_.push_back(next->i);
        remove(ear);
        // Skipping a corner after each cut spreads the ears around the ring and leads to fewer
        // thin triangles. The stop mark moves along, so another full round without an ear is
        // needed before giving up.
        ear = next->next;
        stop = next->next;
        continue;
      }
      ear = next;
      if (ear == stop) {
        // Each fallback works on the rest of the ring and the loop then breaks. That matters
        // because the recursive calls rebuild or shrink the shared index, which this loop must not
        // go on using.
        if (pass == 0) {
          cut(filter(ear), 1);
        } else if (pass == 1) {
          ear = cure_local_intersections(filter(ear));
          cut(ear, 2);
        } else if (pass == 2) {
          split(ear);
        }
        break;
      }
    }
  }

  bool is_ear(Node* ear) const {
    const Node *a = ear->prev, *b = ear, *c = ear->next;
    // A reflex or flat corner can't be an ear. Of the other nodes, testing the reflex and flat
    // ones is enough, as a convex corner inside the triangle implies a reflex one in there as
    // well.
    if (area(a, b, c) >= 0) return false;
    for (const Node* p = ear->next->next; p != ear->prev; p = p->next)
      if (in_triangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && area(p->prev, p, p->next) >= 0) return false;
    return true;
  }

  // What an ear test asks the index: is any reflex (or flat) node other
  // than the ear's ends inside the triangle a, b, c?
  struct Query {
    const Node *a, *b, *c;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    double tolerance = 0;
  };

  bool is_ear_hashed(Node* ear) const {
    const Node *a = ear->prev, *b = ear, *c = ear->next;
    if (area(a, b, c) >= 0) return false;
    Query q{a, b, c};
    q.x0 = std::min({a->x, b->x, c->x}), q.y0 = std::min({a->y, b->y, c->y});
    q.x1 = std::max({a->x, b->x, c->x}), q.y1 = std::max({a->y, b->y, c->y});
    q.gx0 = grid(q.x0, min_x_), q.gy0 = grid(q.y0, min_y_);
    q.gx1 = grid(q.x1, min_x_), q.gy1 = grid(q.y1, min_y_);
    // Every node in the box has a code between its corners' codes. Most
    // ears are small: walk out from the ear's own entry over that range.
    const std::uint32_t z_lo = interleave(q.gx0, q.gy0), z_hi = interleave(q.gx1, q.gy1);
    const std::size_t pos = b->pos;
    // The budget is shared by both directions. Once 48 entries have been looked at without a
    // result, the descent through the cells takes over, so a wide code range is not scanned to its
    // end.
    int budget = 48;
    for (std::size_t k = pos; k > 0 && zs_[k - 1].z >= z_lo; --k) {
      if (blocks(q, zs_[k - 1].node)) return false;
      if (--budget == 0) return !blocker_in_cells(q);
    }
    for (std::size_t k = pos + 1; k < zs_.size() && zs_[k].z <= z_hi; ++k) {
      if (blocks(q, zs_[k].node)) return false;
      if (--budget == 0) return !blocker_in_cells(q);
    }
    return true;
  }

  // A long or large ear: descend the cells from the smallest one holding
  // the whole box; the ear lies in it, so the cell's bounds in the index
  // are found near the ear's own entry.
  bool blocker_in_cells(Query& q) const {
    const double m = std::max({std::fabs(q.x0), std::fabs(q.x1), std::fabs(q.y0), std::fabs(q.y1),
                               std::fabs(min_x_) + kZMax / inv_size_, std::fabs(min_y_) + kZMax / inv_size_});
    // The edge tests multiply two coordinate differences, so the allowance for rounding grows with
    // the square of the largest coordinate.
    q.tolerance = 1e-9 * (m * m + 1);
    const std::uint32_t differ = (q.gx0 ^ q.gx1) | (q.gy0 ^ q.gy1);
    // The highest bit in which the box corners differ sets the cell size. For gx 5 to 6, 5 ^ 6 = 3
    // gives level 2, and clearing two bits gives cx = 4, a cell covering 4 to 7.
    const int level = std::bit_width(differ);
    const std::uint32_t mask = ~((1u << level) - 1);
    const std::uint32_t cx = q.gx0 & mask, cy = q.gy0 & mask;
    const std::uint32_t z0 = interleave(cx, cy);
    const std::uint64_t z1 = z0 + (std::uint64_t{1} << (2 * level));
    const std::size_t pos = q.b->pos;
    return any_blocker(q, first_at_least(pos, z0, false), first_at_least(pos, z1, true), cx, cy, level);
  }

  // The first index entry whose code is at least `z`, searched outward
  // from entry `from` (to the right when `right`, else to the left).
  std::size_t first_at_least(std::size_t from, std::uint64_t z, bool right) const {
    auto below = [&](std::size_t k) { return zs_[k].z < z; };
    std::size_t lo, hi;  // below(lo - 1) or lo == 0; !below(hi) or hi == size
    if (right) {
      std::size_t step = 1;
      lo = from;
      while (from + step < zs_.size() && below(from + step)) lo = from + step, step *= 2;
      hi = std::min(from + step, zs_.size());
      if (below(lo)) ++lo;
    } else {
      std::size_t step = 1;
      hi = from;
      while (step <= from && !below(from - step)) hi = from - step, step *= 2;
      lo = step <= from ? from - step + 1 : 0;
    }
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (below(mid)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // The ear tip b needs no exclusion here, as its own area is negative and fails the last test.
  // The cheap box test comes before the triangle test.
  bool blocks(const Query& q, const Node* p) const {
    return !p->removed && p != q.a && p != q.c && p->x >= q.x0 && p->x <= q.x1 && p->y >= q.y0 && p->y <= q.y1 &&
           in_triangle(q.a->x, q.a->y, q.b->x, q.b->y, q.c->x, q.c->y, p->x, p->y) &&
           area(p->prev, p, p->next) >= 0;
  }

  // The index is a quadtree laid over the z-sorted nodes: the cell of side
  // 2^level at (cx, cy) holds the entries lo..hi. Cells outside the box or
  // wholly outside one of the triangle's edges are skipped, so a long thin
  // triangle visits the cells along it, not the whole z range of its box.
  bool any_blocker(const Query& q, std::size_t lo, std::size_t hi, std::uint32_t cx, std::uint32_t cy,
                   int level) const {
    if (lo >= hi) return false;
    const std::uint32_t last = (1u << level) - 1;
    if (cx > q.gx1 || cx + last < q.gx0 || cy > q.gy1 || cy + last < q.gy0) return false;
    // At level 0 all entries share one grid cell and can't be divided further, so they are tested
    // one by one however many there are.
    if (hi - lo <= 8 || level == 0) {
      for (std::size_t k = lo; k < hi; ++k)
        if (blocks(q, zs_[k].node)) return true;
      return false;
    }
    if (outside_triangle(q, cx, cy, last + 1)) return false;
    const int child = level - 1;
    const std::uint32_t half = 1u << child;
    const std::uint32_t base = interleave(cx, cy), quarter = 1u << (2 * child);
    std::size_t start = lo;
    // Bit 0 of k picks the x half and bit 1 the y half, the same order as in interleave, so the
    // four children are consecutive code ranges. At level 3 and base 0 they begin at 0, 16, 32 and
    // 48.
    for (std::uint32_t k = 0; k < 4; ++k) {
      const std::size_t end =
          k == 3 ? hi
                 : static_cast<std::size_t>(
                       std::lower_bound(zs_.begin() + static_cast<std::ptrdiff_t>(start),
                                        zs_.begin() + static_cast<std::ptrdiff_t>(hi), base + (k + 1) * quarter,
                                        [](const ZEntry& e, std::uint32_t z) { return e.z < z; }) -
                       zs_.begin());
      if (any_blocker(q, start, end, cx + (k & 1 ? half : 0), cy + (k & 2 ? half : 0), child)) return true;
      start = end;
    }
    return false;
  }

  // True when the cell (grown by one grid step, for the rounding of node
  // positions to the grid) lies strictly beyond one edge of the triangle.
  bool outside_triangle(const Query& q, std::uint32_t cx, std::uint32_t cy, std::uint32_t side) const {
    const double step = 1 / inv_size_;
    // Subtracting 1.0 moves the sum to double, so cx = 0 gives -1 instead of wrapping around as an
    // unsigned value.
    const double wx0 = min_x_ + (cx - 1.0) * step, wx1 = min_x_ + (cx + side + 1.0) * step;
    const double wy0 = min_y_ + (cy - 1.0) * step, wy1 = min_y_ + (cy + side + 1.0) * step;
    const double ax = q.a->x, ay = q.a->y, bx = q.b->x, by = q.b->y, cx_ = q.c->x, cy_ = q.c->y;
    // An edge function is linear, so if all four corners are beyond an edge, the whole cell is.
    // The tolerance makes doubtful cells count as touching, which costs a visit but loses no
    // blocker.
    auto beyond = [&](auto edge) {
      return edge(wx0, wy0) < -q.tolerance && edge(wx1, wy0) < -q.tolerance && edge(wx0, wy1) < -q.tolerance &&
             edge(wx1, wy1) < -q.tolerance;
    };
    return beyond([&](double px, double py) { return (cx_ - px) * (ay - py) - (ax - px) * (cy_ - py); }) ||
           beyond([&](double px, double py) { return (ax - px) * (by - py) - (bx - px) * (ay - py); }) ||
           beyond([&](double px, double py) { return (bx - px) * (cy_ - py) - (cx_ - px) * (by - py); });
  }

  // Looks for places where the edge into p crosses the edge two steps on. It writes the triangle
  // a, p, b and removes both nodes between a and b, so the crossing disappears, then makes a new
  // full round from b.
  Node* cure_local_intersections(Node* start) {
    Node* p = start;
    do {
      Node* a = p->prev;
      Node* b = p->next->next;
      if (!equals(a, b) && intersects(a, p, p->next, b) && locally_inside(a, b) && locally_inside(b, a)) {
        out_.push_back(a->i);
        out_.push_back(p->i);
        out_.push_back(b->i);
        remove(p);
        remove(p->next);
        p = start = b;
      }
      p = p->next;
    } while (p != start);
    return filter(p);
  }

  // Tries pairs of nodes that aren't neighbours until a valid diagonal turns up, then cuts both
  // halves separately. If there is none, the rest of the ring adds no triangles.
  void split(Node* start) {
    Node* a = start;
    do {
      for (Node* b = a->next->next; b != a->prev; b = b->next) {
        // Bridge ends exist twice with the same i, and a diagonal between two such copies would
        // join a point to itself.
        if (a->i != b->i && is_valid_diagonal(a, b)) {
          Node* c = split_polygon(a, b);
          a = filter(a, a->next);
          c = filter(c, c->next);
          cut(a, 0);
          cut(c, 0);
          return;
        }
      }
      a = a->next;
    } while (a != start);
  }

  Node* eliminate_holes(const std::vector<std::vector<curve::Point>>& rings, std::uint32_t start, Node* outer) {
    std::vector<Node*> queue;
    for (std::size_t h = 1; h < rings.size(); ++h) {
      Node* list = linked(rings[h], start, false);
      start += static_cast<std::uint32_t>(rings[h].size());
      if (!list) continue;
      if (list == list->next) list->steiner = true;
      queue.push_back(leftmost(list));
    }
    // Holes are merged from left to right because find_bridge looks to the left: by then, the
    // holes further left are part of the outer ring and can be bridged to.
    std::sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) {
      return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    for (Node* hole : queue) outer = eliminate_hole(hole, outer);
    return outer;
  }

  Node* eliminate_hole(Node* hole, Node* outer) {
    Node* bridge = find_bridge(hole, outer);
    if (!bridge) return outer;
    // The nodes are in different rings here, so split_polygon joins the two into one, with the
    // bridge running once in each direction. Filtering starts just at the bridge ends, where new
    // flat corners can appear.
    Node* bridge_back = split_polygon(bridge, hole);
    filter(bridge_back, bridge_back->next);
    return filter(bridge, bridge->next);
  }

  // Sends a ray left from the hole's leftmost point and takes the nearest edge it meets that runs
  // downward in y. That edge's left end is the first candidate. Returns null when no edge is met,
  // and the hole is then left out.
  Node* find_bridge(Node* hole, Node* outer) const {
    Node* p = outer;
    const double hx = hole->x, hy = hole->y;
    double qx = -std::numeric_limits<double>::infinity();
    Node* m = nullptr;
    do {
      if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
        const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
        if (x <= hx && x > qx) {
          qx = x;
          m = p->x < p->next->x ? p : p->next;
          // The hole touches the edge itself, so there is no room for anything in between.
          if (x == hx) return m;
        }
      }
      p = p->next;
    } while (p != outer);
    if (!m) return nullptr;
    const Node* stop = m;
    const double mx = m->x, my = m->y;
    double tan_min = std::numeric_limits<double>::infinity();
    p = m;
    do {
      // Nodes inside the triangle of hole point, ray hit and candidate could block the bridge. The
      // one with the smallest angle to the ray wins, then the one further right. Swapping hx and
      // qx by the side of my keeps the corner order in_triangle expects.
      if (hx >= p->x && p->x >= mx && hx != p->x &&
          in_triangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
        const double tan = std::fabs(hy - p->y) / (hx - p->x);
        if (locally_inside(p, hole) &&
            (tan < tan_min || (tan == tan_min && (p->x > m->x || (p->x == m->x && sector_contains(m, p)))))) {
          m = p;
          tan_min = tan;
        }
      }
      p = p->next;
    } while (p != stop);
    return m;
  }

  static bool sector_contains(const Node* m, const Node* p) {
    return area(m->prev, m, p->prev) < 0 && area(p->next, m, m->next) < 0;
  }

  void index_curve(Node* start) {
    zs_.clear();
    dead_ = 0;
    Node* p = start;
    do {
      // The grid stays fixed for the whole run, so a code computed for an earlier index is still
      // valid; just nodes made by splitting need a new one.
      if (p->z < 0) p->z = z_order(p->x, p->y);
      zs_.push_back({static_cast<std::uint32_t>(p->z), p});
      p = p->next;
    } while (p != start);
    std::sort(zs_.begin(), zs_.end(), [](const ZEntry& a, const ZEntry& b) { return a.z < b.z; });
    for (std::size_t k = 0; k < zs_.size(); ++k) zs_[k].node->pos = static_cast<std::uint32_t>(k);
  }

  // Moves the low 16 bits to the even positions, leaving gaps for the other axis. 3 becomes 5
  // (binary 11 to 101), so interleave(3, 1) is 5 | 2 = 7.
  static std::uint32_t spread(std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
  }
  static std::uint32_t interleave(std::uint32_t x, std::uint32_t y) { return spread(x) | (spread(y) << 1); }

  std::uint32_t grid(double v, double min) const {
    // Clamping before the cast matters, as converting a negative or too large double to unsigned
    // is undefined.
    return static_cast<std::uint32_t>(std::clamp((v - min) * inv_size_, 0.0, kZMax));
  }

  std::int32_t z_order(double fx, double fy) const {
    return static_cast<std::int32_t>(interleave(grid(fx, min_x_), grid(fy, min_y_)));
  }

  static Node* leftmost(Node* start) {
    Node* p = start;
    Node* left = start;
    do {
      if (p->x < left->x || (p->x == left->x && p->y < left->y)) left = p;
      p = p->next;
    } while (p != start);
    return left;
  }

  // Points on an edge count as inside. The corners must be in the order that makes `area`
  // negative, otherwise inner points fail.
  static bool in_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
  }

  // The diagonal must cross no edge, leave both ends into the interior and have its midpoint
  // inside. The area check refuses pairs where both halves would start out flat. The last case
  // allows a zero-length diagonal between two reflex corners at the same spot.
  bool is_valid_diagonal(const Node* a, const Node* b) const {
    return a->next->i != b->i && a->prev->i != b->i && !intersects_polygon(a, b) &&
           ((locally_inside(a, b) && locally_inside(b, a) && middle_inside(a, b) &&
             (area(a->prev, a, b->prev) != 0 || area(a, b->prev, b) != 0)) ||
            (equals(a, b) && area(a->prev, a, a->next) > 0 && area(b->prev, b, b->next) > 0));
  }

  static int sign(double v) { return (v > 0) - (v < 0); }
  // Compares bounding ranges and nothing else, so q must already be known to lie on the line
  // through p and r.
  static bool on_segment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
  }
  static bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    const int o1 = sign(area(p1, q1, p2)), o2 = sign(area(p1, q1, q2));
    const int o3 = sign(area(p2, q2, p1)), o4 = sign(area(p2, q2, q1));
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && on_segment(p1, p2, q1)) return true;
    if (o2 == 0 && on_segment(p1, q2, q1)) return true;
    if (o3 == 0 && on_segment(p2, p1, q2)) return true;
    if (o4 == 0 && on_segment(p2, q1, q2)) return true;
    return false;
  }
  static bool intersects_polygon(const Node* a, const Node* b) {
    const Node* p = a;
    do {
      // Edges touching either end are skipped by index, not by pointer, so edges at the bridge
      // copies of a and b are skipped too.
      if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i && intersects(p, p->next, a, b))
        return true;
      p = p->next;
    } while (p != a);
    return false;
  }
  // At a convex corner b must be on the inner side of both edges; at a reflex or flat one, the
  // inner side of either is enough.
  static bool locally_inside(const Node* a, const Node* b) {
    return area(a->prev, a, a->next) < 0 ? area(a, b, a->next) >= 0 && area(a, a->prev, b) >= 0
                                         : area(a, b, a->prev) < 0 || area(a, a->next, b) < 0;
  }
  static bool middle_inside(const Node* a, const Node* b) {
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2, py = (a->y + b->y) / 2;
    do {
      // Counts the edges to the right of the midpoint; an odd number means inside. The half-open
      // test on y counts a shared vertex once.
      if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
          (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
        inside = !inside;
      p = p->next;
    } while (p != a);
    return inside;
  }

  // Links a to b and a copy of b to a copy of a. Two nodes of one ring give two rings; nodes of
  // different rings give one joined ring. Returns the copy of b, which lies in the second ring in
  // the first case.
  Node* split_polygon(Node* a, Node* b) {
    Node* a2 = copy(a);
    Node* b2 = copy(b);
    // Both old neighbours must be read before the links below overwrite them.
    Node* an = a->next;
    Node* bp = b->prev;
    a->next = b;
    b->prev = a;
    a2->next = an;
    an->prev = a2;
    b2->next = a2;
    a2->prev = b2;
    bp->next = b2;
    b2->prev = bp;
    return b2;
  }

  Node* copy(const Node* n) {
    Node* c = new_node();
    c->i = n->i;
    c->x = n->x;
    c->y = n->y;
    // z stays at -1, so the next index_curve computes the copy's code.
    return c;
  }

  // Nodes live in a few large blocks: stable addresses for the links
  // without an allocation per node.
  Node* new_node() {
    if (free_ == block_end_) {
      const std::size_t size = std::max<std::size_t>(1024, first_.size() / 4);
      more_.push_back(std::make_unique<Node[]>(size));
      free_ = more_.back().get();
      block_end_ = free_ + size;
    }
    return free_++;
  }

  std::vector<Node>& first_;
  // Owns the overflow blocks, which go away with the Cutter, while first_ outlives it for the next
  // call.
  std::vector<std::unique_ptr<Node[]>> more_;
  Node* free_ = nullptr;
  Node* block_end_ = nullptr;
  std::vector<ZEntry>& zs_;
  std::size_t dead_ = 0;  // removed nodes still in `zs_`
  std::vector<std::uint32_t> out_;
  bool hashed_ = false;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0, inv_size_ = 0;
};

}  // namespace

// Twice the area, positive for a counter-clockwise ring in y-up. The unit square (0,0), (1,0),
// (1,1), (0,1) gives 2, and an empty ring gives 0.
double signed_area2(const std::vector<curve::Point>& ring) {
  double s = 0;
  for (std::size_t i = 0, j = ring.size() ? ring.size() - 1 : 0; i < ring.size(); j = i++)
    s += (ring[j].x - ring[i].x) * (ring[i].y + ring[j].y);
  return s;
}

std::vector<std::uint32_t> triangulate(const std::vector<std::vector<curve::Point>>& rings) {
  thread_local Scratch scratch;
  auto out = Cutter(scratch).run(rings);
  // Don't hold on to the room a huge outline needed.
  if (scratch.nodes.capacity() > (1u << 20)) scratch = Scratch{};
  return out;
}

}  // namespace earcut
