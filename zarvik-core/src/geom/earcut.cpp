#include "zarvik-core/geom/earcut.h"

#include <algorithm>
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
  std::int32_t z = -1;
  Node* prev_z = nullptr;
  Node* next_z = nullptr;
  bool steiner = false;
};

class Cutter {
 public:
  std::vector<std::uint32_t> run(const std::vector<std::vector<curve::Point>>& rings) {
    std::size_t total = 0;
    for (const auto& r : rings) total += r.size();
    nodes_.reserve(total * 2 + 16);
    if (rings.empty() || rings[0].size() < 3) return {};
    std::uint32_t start = 0;
    Node* outer = linked(rings[0], start, true);
    start += static_cast<std::uint32_t>(rings[0].size());
    if (!outer || outer->next == outer->prev) return {};
    if (rings.size() > 1) outer = eliminate_holes(rings, start, outer);
    if (total > 80) {
      min_x_ = max_x_ = outer->x;
      min_y_ = max_y_ = outer->y;
      for (const auto& r : rings)
        for (const auto& p : r) {
          min_x_ = std::min(min_x_, p.x), min_y_ = std::min(min_y_, p.y);
          max_x_ = std::max(max_x_, p.x), max_y_ = std::max(max_y_, p.y);
        }
      const double size = std::max(max_x_ - min_x_, max_y_ - min_y_);
      inv_size_ = size > 0 && std::isfinite(size) ? 32767.0 / size : 0.0;
      hashed_ = inv_size_ != 0;
    }
    cut(outer, 0);
    return std::move(out_);
  }

 private:
  Node* insert(std::uint32_t i, const curve::Point& p, Node* last) {
    nodes_.push_back(std::make_unique<Node>());
    Node* n = nodes_.back().get();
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

  static void remove(Node* p) {
    p->next->prev = p->prev;
    p->prev->next = p->next;
    if (p->prev_z) p->prev_z->next_z = p->next_z;
    if (p->next_z) p->next_z->prev_z = p->prev_z;
  }

  static bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }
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
    if (last && equals(last, last->next)) {
      Node* n = last->next;
      remove(last);
      last = n;
    }
    return last;
  }

  Node* filter(Node* start, Node* end = nullptr) {
    if (!start) return start;
    if (!end) end = start;
    Node* p = start;
    bool again;
    do {
      again = false;
      if (!p->steiner && (equals(p, p->next) || area(p->prev, p, p->next) == 0)) {
        remove(p);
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
    if (pass == 0 && hashed_) index_curve(ear);
    Node* stop = ear;
    while (ear->prev != ear->next) {
      Node* prev = ear->prev;
      Node* next = ear->next;
      if (hashed_ ? is_ear_hashed(ear) : is_ear(ear)) {
        out_.push_back(prev->i);
        out_.push_back(ear->i);
        out_.push_back(next->i);
        remove(ear);
        ear = next->next;
        stop = next->next;
        continue;
      }
      ear = next;
      if (ear == stop) {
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
    if (area(a, b, c) >= 0) return false;
    for (const Node* p = ear->next->next; p != ear->prev; p = p->next)
      if (in_triangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && area(p->prev, p, p->next) >= 0) return false;
    return true;
  }

  bool is_ear_hashed(Node* ear) const {
    const Node *a = ear->prev, *b = ear, *c = ear->next;
    if (area(a, b, c) >= 0) return false;
    const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
    const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
    const std::int32_t min_z = z_order(x0, y0), max_z = z_order(x1, y1);
    auto blocks = [&](const Node* p) {
      return p != a && p != c && in_triangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
             area(p->prev, p, p->next) >= 0;
    };
    const Node* p = ear->prev_z;
    const Node* n = ear->next_z;
    while (p && p->z >= min_z && n && n->z <= max_z) {
      if (blocks(p)) return false;
      p = p->prev_z;
      if (blocks(n)) return false;
      n = n->next_z;
    }
    for (; p && p->z >= min_z; p = p->prev_z)
      if (blocks(p)) return false;
    for (; n && n->z <= max_z; n = n->next_z)
      if (blocks(n)) return false;
    return true;
  }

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

  void split(Node* start) {
    Node* a = start;
    do {
      for (Node* b = a->next->next; b != a->prev; b = b->next) {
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
    std::sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) {
      return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    for (Node* hole : queue) outer = eliminate_hole(hole, outer);
    return outer;
  }

  Node* eliminate_hole(Node* hole, Node* outer) {
    Node* bridge = find_bridge(hole, outer);
    if (!bridge) return outer;
    Node* bridge_back = split_polygon(bridge, hole);
    filter(bridge_back, bridge_back->next);
    return filter(bridge, bridge->next);
  }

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
    Node* p = start;
    do {
      if (p->z < 0) p->z = z_order(p->x, p->y);
      p->prev_z = p->prev;
      p->next_z = p->next;
      p = p->next;
    } while (p != start);
    p->prev_z->next_z = nullptr;
    p->prev_z = nullptr;
    sort_linked(p);
  }

  // Merge sort over the z links.
  static Node* sort_linked(Node* list) {
    int in_size = 1;
    int merges;
    do {
      Node* p = list;
      list = nullptr;
      Node* tail = nullptr;
      merges = 0;
      while (p) {
        ++merges;
        Node* q = p;
        int p_size = 0;
        for (int i = 0; i < in_size && q; ++i) {
          ++p_size;
          q = q->next_z;
        }
        int q_size = in_size;
        while (p_size > 0 || (q_size > 0 && q)) {
          Node* e;
          if (p_size != 0 && (q_size == 0 || !q || p->z <= q->z)) {
            e = p;
            p = p->next_z;
            --p_size;
          } else {
            e = q;
            q = q->next_z;
            --q_size;
          }
          if (tail) tail->next_z = e;
          else list = e;
          e->prev_z = tail;
          tail = e;
        }
        p = q;
      }
      tail->next_z = nullptr;
      in_size *= 2;
    } while (merges > 1);
    return list;
  }

  std::int32_t z_order(double fx, double fy) const {
    auto spread = [](std::uint32_t v) {
      v = (v | (v << 8)) & 0x00FF00FFu;
      v = (v | (v << 4)) & 0x0F0F0F0Fu;
      v = (v | (v << 2)) & 0x33333333u;
      v = (v | (v << 1)) & 0x55555555u;
      return v;
    };
    const auto x = static_cast<std::uint32_t>(std::clamp((fx - min_x_) * inv_size_, 0.0, 32767.0));
    const auto y = static_cast<std::uint32_t>(std::clamp((fy - min_y_) * inv_size_, 0.0, 32767.0));
    return static_cast<std::int32_t>(spread(x) | (spread(y) << 1));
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

  static bool in_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
  }

  bool is_valid_diagonal(const Node* a, const Node* b) const {
    return a->next->i != b->i && a->prev->i != b->i && !intersects_polygon(a, b) &&
           ((locally_inside(a, b) && locally_inside(b, a) && middle_inside(a, b) &&
             (area(a->prev, a, b->prev) != 0 || area(a, b->prev, b) != 0)) ||
            (equals(a, b) && area(a->prev, a, a->next) > 0 && area(b->prev, b, b->next) > 0));
  }

  static int sign(double v) { return (v > 0) - (v < 0); }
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
      if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i && intersects(p, p->next, a, b))
        return true;
      p = p->next;
    } while (p != a);
    return false;
  }
  static bool locally_inside(const Node* a, const Node* b) {
    return area(a->prev, a, a->next) < 0 ? area(a, b, a->next) >= 0 && area(a, a->prev, b) >= 0
                                         : area(a, b, a->prev) < 0 || area(a, a->next, b) < 0;
  }
  static bool middle_inside(const Node* a, const Node* b) {
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2, py = (a->y + b->y) / 2;
    do {
      if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
          (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
        inside = !inside;
      p = p->next;
    } while (p != a);
    return inside;
  }

  Node* split_polygon(Node* a, Node* b) {
    Node* a2 = copy(a);
    Node* b2 = copy(b);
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
    nodes_.push_back(std::make_unique<Node>());
    Node* c = nodes_.back().get();
    c->i = n->i;
    c->x = n->x;
    c->y = n->y;
    return c;
  }

  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<std::uint32_t> out_;
  bool hashed_ = false;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0, inv_size_ = 0;
};

}  // namespace

double signed_area2(const std::vector<curve::Point>& ring) {
  double s = 0;
  for (std::size_t i = 0, j = ring.size() ? ring.size() - 1 : 0; i < ring.size(); j = i++)
    s += (ring[j].x - ring[i].x) * (ring[i].y + ring[j].y);
  return s;
}

std::vector<std::uint32_t> triangulate(const std::vector<std::vector<curve::Point>>& rings) {
  Cutter cutter;
  return cutter.run(rings);
}

}  // namespace earcut
