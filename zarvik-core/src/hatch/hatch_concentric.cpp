// Rings following the outline inwards, tied into trees by short links and
// walked as one path per tree: round every ring once, across every link and
// back.
#include <algorithm>
#include <cmath>

#include "hatch/hatch_patterns.h"
#include "zarvik-core/base/trig.h"

namespace hatch {

namespace {

constexpr int kRounds = 32;
constexpr std::uint64_t kRoundLimit = 60001;
constexpr double kEventTolerance = 1e-9;

using curve::Point;

// One end's view of a connection between two contours; the other contour holds the mirrored copy.
// A position is a vertex index plus the fraction along the edge that follows, so 2.5 is halfway
// between vertices 2 and 3.
struct Link {
  Point here, there;
  std::size_t other = 0;
  double pos_here = 0, pos_there = 0;
};

struct Node {
  std::vector<Point> contour;
  std::size_t ring = 0;
  std::vector<Link> links;
  curve::Rect box;
};

// parent must start with every element as its own root. find shortens the paths it walks, so it
// writes to parent, but it never changes which root an element has.
struct UnionFind {
  std::vector<std::size_t> parent;
  std::size_t find(std::size_t a) {
    while (parent[a] != a) {
      parent[a] = parent[parent[a]];
      a = parent[a];
    }
    return a;
  }
  void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

struct Nearest {
  Point point;
  double pos = 0;
  double dist = INFINITY;
};

// Treats the contour as closed, with the last edge running back to vertex 0. A zero-length edge
// counts as its start point, which avoids dividing by zero. On a tie the earlier edge wins, and an
// empty contour leaves the distance infinite.
Nearest nearest_on(const std::vector<Point>& contour, Point p) {
  Nearest best;
  const std::size_t m = contour.size();
  for (std::size_t j = 0; j < m; ++j) {
    const Point a = contour[j], b = contour[(j + 1) % m];
    const curve::Vec2 ab = b - a;
    const double len2 = curve::hypot2(ab);
    const double t = len2 == 0 ? 0 : std::clamp(curve::dot(p - a, ab) / len2, 0.0, 1.0);
    const Point q = a + t * ab;
    const double d = curve::distance(q, p);
    if (d < best.dist) best = {q, static_cast<double>(j) + t, d};
  }
  return best;
}

// Records the link on both contours and merges their sets. Callers must pass contours from
// different trees: a link within one tree would close a loop, and the walk, which only avoids the
// link it came by, would go round it without end.
void link_contours(std::vector<Node>& nodes, UnionFind& uf, std::size_t a, double pos_a, Point on_a, std::size_t b,
                   double pos_b, Point on_b) {
  nodes[a].links.push_back({on_a, on_b, b, pos_a, pos_b});
  nodes[b].links.push_back({on_b, on_a, a, pos_b, pos_a});
  uf.join(a, b);
}

// Something met while going round a ring. index refers to the contour's vertices, or to the node's
// links when link is set; offset is how far past the entry it lies, in vertex positions.
struct Event {
  double offset = 0;
  bool link = false;
  std::size_t index = 0;
};

// The suspended walk of one ring. entry is where the ring is entered and closed again; back is the
// point on the parent ring to return to, and is empty for the ring a tree starts from.
struct Frame {
  std::size_t node = 0;
  std::vector<Event> events;
  std::size_t cursor = 0;
  Point entry;
  std::optional<Point> back;
};

// Maps x into 0 up to but excluding m: wrap(-1.5, 4) is 2.5. Adding m to a tiny negative remainder
// can round to m itself, which the last test turns into 0.
double wrap(double x, double m) {
  double o = std::fmod(x, m);
  if (o < 0) o += m;
  if (o >= m) o = 0;
  return o;
}

// Lists a ring's vertices and links in the order they are met from position p. With four vertices
// and p = 2.5 the vertices come as 3, 0, 1, 2, at offsets 0.5, 1.5, 2.5 and 3.5. The entry point
// is written to out at once.
Frame open_ring_walk(const std::vector<Node>& nodes, std::size_t n, double p, Point entry, std::optional<std::size_t> skip,
                     std::vector<Point>& out) {
  const Node& node = nodes[n];
  const double m = static_cast<double>(node.contour.size());
  Frame f{n, {}, 0, entry, std::nullopt};
  for (std::size_t k = 0; k < node.contour.size(); ++k) {
    const double o = wrap(static_cast<double>(k) - p, m);
    // A vertex at the entry itself is left out, since the entry is already in the line. Links at
    // offset 0 are kept, or the tree behind them would be lost.
    if (o > kEventTolerance) f.events.push_back({o, false, k});
  }
  for (std::size_t l = 0; l < node.links.size(); ++l) {
    // Leaves out the link the walk arrived by. Comparing the neighbour is enough because two nodes
    // of a tree share a single link.
    if (skip && node.links[l].other == *skip) continue;
    f.events.push_back({wrap(node.links[l].pos_here - p, m), true, l});
  }
  // Stable, so a vertex comes before a link at the same offset, as vertices were pushed first.
  std::stable_sort(f.events.begin(), f.events.end(),
                   [](const Event& a, const Event& b) { return a.offset < b.offset; });
  out.push_back(entry);
  return f;
}

bool overlaps(const curve::Rect& a, const curve::Rect& b) {
  return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

curve::Rect grown(const curve::Rect& r, double g) { return {r.x0 - g, r.y0 - g, r.x1 + g, r.y1 + g}; }

// Merges runs of gently turning vertices into chords that turn by at most
// `step` and stay within `tol` of the vertices they replace: the density
// and the deviation of the round joins that one offset by the ring's full
// depth would draw. Moving rings in one spacing at a time makes the arcs ever
// finer, which would spend the round's vertex limit on curves no one sees.
// Vertex 0 and sharp corners stay.
std::vector<Point> coarsen_arcs(const std::vector<Point>& c, double step, double tol) {
  // near_chord rescans the whole run for each vertex, so the cap keeps the work linear in the
  // contour's length.
  constexpr std::size_t kMaxRun = 64;
  const std::size_t m = c.size();
  if (m < 8) return c;
  std::vector<double> turn(m);
  for (std::size_t k = 0; k < m; ++k) {
    const curve::Vec2 u = c[k] - c[(k + m - 1) % m], v = c[(k + 1) % m] - c[k];
    turn[k] = std::fabs(trig::atan2(curve::cross(u, v), curve::dot(u, v)));
  }
  // e may equal m, which stands for vertex 0 and tests the closing chord. Only the vertices
  // strictly between a and e are measured.
  auto near_chord = [&](std::size_t a, std::size_t e) {
    const Point p = c[a], q = c[e % m];
    const curve::Vec2 pq = q - p;
    const double len2 = curve::hypot2(pq);
    for (std::size_t j = a + 1; j < e; ++j) {
      const double t = len2 == 0 ? 0 : std::clamp(curve::dot(c[j] - p, pq) / len2, 0.0, 1.0);
      if (curve::distance(p + t * pq, c[j]) > tol) return false;
    }
    return true;
  };
  std::vector<Point> out{c[0]};
  std::size_t a = 0;
  double turned = 0;
  for (std::size_t k = 1; k < m; ++k) {
    // turned sums the turns dropped since the last kept vertex. With step 0.1 and turns of 0.04,
    // two vertices go (0.08) and the third stays, as it would make 0.12. near_chord comes last
    // because it costs the most.
    const bool drop = turn[k] < step && turned + turn[k] <= step && k - a < kMaxRun && near_chord(a, k + 1);
    if (drop) {
      turned += turn[k];
      continue;
    }
    out.push_back(c[k]);
    a = k;
    turned = 0;
  }
  return out;
}

// The rings of one round, or none when the round is over the vertex limit
// (with the figures the spacing grows by).
struct RoundResult {
  bool ok = false;
  std::vector<std::vector<Node>> rings;
  std::uint64_t vertices = 0;
};

RoundResult build_rings(const Outline& outline, double s) {
  const double reach = std::max(std::hypot(outline.box.width(), outline.box.height()) / 2, kMinSpacing);
  // No point can be deeper than half the box diagonal, which bounds the ring count. A 30 by 40 box
  // with s = 5 has reach 25, so count is 5 and the loop allows 7 rings; normally an empty ring
  // ends it earlier.
  const double count = std::clamp(std::ceil(reach / s), 1.0, 1e6);
  const auto n = static_cast<std::uint64_t>(count) + 2;
  // An arc of radius s cut into chords of this angle deviates by about s * step * step / 8, which
  // is 0.05 whatever s is. For s = 10 the step is 0.2.
  const double step = std::sqrt(0.4 / std::max(s, kMinSpacing));
  const double join_step = std::clamp(step, trig::pi / 100, trig::pi / 4);
  RoundResult r;
  // Each ring is the previous one moved in by s (the first: the outline moved
  // by s/2). Inward offsets by round joins add up, and moving a ring that is
  // already smooth by one spacing meets few crossings, where moving the raw
  // outline by the full depth would meet quadratically many.
  std::vector<overlay::Shape> shapes;
  for (std::uint64_t i = 0; i < n; ++i) {
    shapes = i == 0 ? overlay::offset_shapes(outline.shapes, -0.5 * s, overlay::JoinKind::Round, step)
                    : overlay::offset_shapes(shapes, -s, overlay::JoinKind::Round, step);
    // The tolerance grows with the ring's depth: with s = 10 and a join step of 0.2, ring 2 lies
    // 25 deep and may deviate by about 0.125.
    const double sagitta = (static_cast<double>(i) + 0.5) * s * (1 - trig::cos(join_step / 2));
    std::vector<Node> ring;
    auto add = [&](const overlay::Ring& contour) {
      if (contour.size() <= 2) return;
      Node node;
      node.ring = static_cast<std::size_t>(i);
      node.box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
      std::vector<Point> points;
      points.reserve(contour.size());
      for (const overlay::Point& p : contour) points.push_back({p.x, p.y});
      // Only the drawn contour is thinned. The next offset starts from shapes, so the deviations
      // do not add up from ring to ring. Vertex 0 survives, so contour.front() is valid for every
      // node.
      node.contour = coarsen_arcs(points, join_step, sagitta);
      for (const Point& p : node.contour) node.box = curve::union_point(node.box, p);
      ring.push_back(std::move(node));
    };
    for (const overlay::Shape& shape : shapes) {
      add(shape.outer);
      for (const overlay::Ring& hole : shape.holes) add(hole);
    }
    if (ring.empty()) break;
    for (const Node& node : ring) r.vertices += node.contour.size();
    r.rings.push_back(std::move(ring));
    // Leaves ok false, but keeps the rings and vertex count so that the caller can estimate a
    // wider spacing.
    if (r.vertices >= kRoundLimit) return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

// Works in four steps: find a spacing whose rings fit the vertex limit, link each contour to the
// ring outside it, bridge trees that remain apart, and walk each tree as one line. The result is
// empty if no round fits or the outline leaves no ring.
HatchGeometry concentric_pattern(const Outline& outline, const model::HatchMeta& meta) {
  double s = std::max(meta.spacing, kMinSpacing);
  std::vector<std::vector<Node>> rings;
  bool built = false;
  for (int round = 0; round < kRounds && !built; ++round) {
    RoundResult r = build_rings(outline, s);
    if (r.ok) {
      rings = std::move(r.rings);
      built = true;
      break;
    }
    const double g = std::max(std::ceil(std::min(outline.box.width(), outline.box.height()) / (2 * s)), 1.0);
    const double rings_built = std::max(static_cast<double>(r.rings.size()), 1.0);
    // Average vertices per ring times the rings expected across the short side, relative to 60000.
    // With 61000 vertices in 10 rings and g = 30 the factor is 3.05. The lower bound of 1.25
    // guarantees progress, and the upper one limits overshoot.
    s *= std::clamp((static_cast<double>(r.vertices) / rings_built) * g / 60000, 1.25, 4.0);
  }
  if (!built || rings.empty()) return {};

  std::vector<Node> nodes;
  std::vector<std::size_t> ring_start;
  for (auto& ring : rings) {
    ring_start.push_back(nodes.size());
    for (Node& node : ring) nodes.push_back(std::move(node));
  }
  // The extra entry marks the end, so ring e spans ring_start[e] up to ring_start[e + 1], the last
  // ring included.
  ring_start.push_back(nodes.size());
  UnionFind uf;
  uf.parent.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) uf.parent[i] = i;

  // Every contour to its nearest contour of the ring outside it.
  for (std::size_t e = 1; e + 1 < ring_start.size(); ++e) {
    for (std::size_t b = ring_start[e]; b < ring_start[e + 1]; ++b) {
      const Point p = nodes[b].contour.front();
      Nearest best;
      std::size_t best_node = ring_start[e - 1];
      for (std::size_t a = ring_start[e - 1]; a < ring_start[e]; ++a) {
        const Nearest n = nearest_on(nodes[a].contour, p);
        if (n.dist < best.dist) {
          best = n;
          best_node = a;
        }
      }
      // Each contour gets one link outwards, so no loop can arise. The link starts at the
      // contour's first vertex, hence position 0.
      if (std::isfinite(best.dist)) link_contours(nodes, uf, best_node, best.pos, best.point, b, 0, p);
    }
  }

  // Bridges between the trees that step one left apart.
  std::vector<std::size_t> roots, group_of(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::size_t r = uf.find(i);
    auto it = std::find(roots.begin(), roots.end(), r);
    // For a new root, find returned the end, so the group number is the index the push below will
    // fill.
    group_of[i] = static_cast<std::size_t>(it - roots.begin());
    if (it == roots.end()) roots.push_back(r);
  }
  if (roots.size() >= 2) {
    const double limit = 2.5 * s;
    std::vector<std::vector<std::size_t>> members(roots.size());
    std::vector<curve::Rect> boxes(roots.size(), curve::Rect{INFINITY, INFINITY, -INFINITY, -INFINITY});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      members[group_of[i]].push_back(i);
      boxes[group_of[i]] = curve::union_rect(boxes[group_of[i]], nodes[i].box);
    }
    struct Bridge {
      Point v, q;
      double d = 0, pos_q = 0;
      std::size_t a = 0, k = 0, b = 0;
    };
    std::vector<Bridge> bridges;
    for (std::size_t ga = 0; ga < roots.size(); ++ga) {
      for (std::size_t gb = ga + 1; gb < roots.size(); ++gb) {
        if (!overlaps(grown(boxes[ga], limit), boxes[gb])) continue;
        std::optional<Bridge> best;
        for (std::size_t a : members[ga]) {
          const curve::Rect abox = grown(nodes[a].box, limit);
          for (std::size_t b : members[gb]) {
            const std::size_t ra = nodes[a].ring, rb = nodes[b].ring;
            // Cheap tests before the vertex loop: only contours at most two rings apart, with
            // boxes within the limit, are compared in detail.
            if ((ra > rb ? ra - rb : rb - ra) > 2 || !overlaps(abox, nodes[b].box)) continue;
            for (std::size_t k = 0; k < nodes[a].contour.size(); ++k) {
              const Point v = nodes[a].contour[k];
              const Nearest q = nearest_on(nodes[b].contour, v);
              if (!(q.dist <= limit) || (best && best->d <= q.dist)) continue;
              bool clear = true;
              // The bridge is sampled at its quarter points, to reject one that crosses a gap or a
              // hole in the outline.
              for (double f : {0.25, 0.5, 0.75}) clear = clear && outline.inside(v + f * (q.point - v));
              if (clear) best = Bridge{v, q.point, q.dist, q.pos, a, k, b};
            }
          }
        }
        if (best) bridges.push_back(*best);
      }
    }
    // Shortest first, and a bridge is used only if its ends are still in different trees, so
    // earlier bridges can make later ones redundant.
    std::stable_sort(bridges.begin(), bridges.end(), [](const Bridge& x, const Bridge& y) { return x.d < y.d; });
    for (const Bridge& br : bridges)
      if (uf.find(br.a) != uf.find(br.b))
        link_contours(nodes, uf, br.a, static_cast<double>(br.k), br.v, br.b, br.pos_q, br.q);
  }

  // One walk per tree, from its first node.
  HatchGeometry out;
  std::vector<bool> walked(nodes.size(), false);
  // Lower indices are outer rings, so each walk starts on an outermost ring of its tree. No sets
  // are joined any more, so the root identifies the tree.
  for (std::size_t t = 0; t < nodes.size(); ++t) {
    const std::size_t root = uf.find(t);
    if (walked[root]) continue;
    walked[root] = true;
    std::vector<Point> line;
    std::vector<Frame> stack;
    stack.push_back(open_ring_walk(nodes, t, 0, nodes[t].contour.front(), std::nullopt, line));
    while (!stack.empty()) {
      Frame& top = stack.back();
      // The ring is done: close it at its entry, then cross the link back to the parent, whose
      // frame resumes at its saved cursor.
      if (top.cursor >= top.events.size()) {
        line.push_back(top.entry);
        if (top.back) line.push_back(*top.back);
        stack.pop_back();
        continue;
      }
      const Event ev = top.events[top.cursor++];
      const Node& node = nodes[top.node];
      if (!ev.link) {
        line.push_back(node.contour[ev.index]);
        continue;
      }
      const Link link = node.links[ev.index];
      // Taken before the push below, which may move the frames and leave top dangling.
      const std::size_t from = top.node;
      line.push_back(link.here);
      Frame next = open_ring_walk(nodes, link.other, link.pos_there, link.there, from, line);
      next.back = link.here;
      stack.push_back(std::move(next));
    }
    std::vector<Point> kept;
    // Drops points that coincide with the one before, such as a link that leaves exactly at a
    // vertex just written.
    for (const Point& p : line)
      if (kept.empty() || !(curve::distance(p, kept.back()) < kEventTolerance)) kept.push_back(p);
    if (kept.size() < 2) continue;
    model::SubPath sub;
    for (const Point& p : kept) sub.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
    out.push_back(std::move(sub));
  }
  return out;
}

}  // namespace hatch
