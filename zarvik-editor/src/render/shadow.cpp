#include "zarvik-editor/render/shadow.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "zarvik-core/geom/corner.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/extrude.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/base/trig.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace shadow {
namespace {

constexpr std::uint8_t kRoundJoin = 0;
constexpr double kMinEdge = 1e-6;

bool finite_above(double v, double floor) { return std::isfinite(v) && v > floor; }

model::VectorPath mapped(model::VectorPath path, const curve::Affine& m) {
  path::apply_affine(path, m);
  return path;
}

void keep_if_drawn(std::vector<model::VectorPath>& out, model::VectorPath piece) {
  if (!path::is_empty(piece)) out.push_back(std::move(piece));
}

// The unit normal on the left of a -> b: outward for the rings
// extrude::nest_contours gives (outers clockwise, holes counter-clockwise,
// y up), so the material is always on the right.
curve::Vec2 outward(curve::Point a, curve::Point b) {
  const curve::Vec2 t = b - a;
  const double len = curve::hypot(t);
  return {-t.y / len, t.x / len};
}

// One sample of the swept outline: a point on a corner circle, whether the
// move pushes it (its normal faces the move), and whether it sits exactly
// where the normal is perpendicular to the move (the wall).
struct Sample {
  curve::Point p;
  int side = 0;  // +1 moved, -1 kept, 0 on the wall
};

int side_of(curve::Vec2 n, curve::Vec2 move) {
  const double s = curve::dot(n, move);
  const double eps = 1e-12 * curve::hypot(move);
  return s > eps ? 1 : s < -eps ? -1 : 0;
}

double wrap_positive(double a) {
  constexpr double two_pi = 2 * trig::pi;
  a = std::fmod(a, two_pi);
  return a < 0 ? a + two_pi : a;
}

// The samples of one vertex: the normal turning from n_in to n_out on the
// circle of radius e, equal steps, plus the wall angles inside the turn.
void corner_samples(std::vector<Sample>& out, curve::Point v, curve::Vec2 n_in, curve::Vec2 n_out, double e,
                    curve::Vec2 move, double step_max) {
  const double start = trig::atan2(n_in.y, n_in.x);
  const double delta = trig::atan2(curve::cross(n_in, n_out), curve::dot(n_in, n_out));
  std::size_t steps = 1;
  if (e > 0 && step_max > 0) {
    steps = static_cast<std::size_t>(std::max(1.0, std::ceil(std::fabs(delta) / step_max)));
    steps = std::min(steps, kMaxCornerSteps);
  }
  // Offsets from `start` along the turn, in turn order.
  std::vector<std::pair<double, bool>> at;  // offset, on the wall
  at.reserve(steps + 3);
  for (std::size_t j = 0; j <= steps; ++j) at.push_back({delta * static_cast<double>(j) / static_cast<double>(steps), false});
  const double wall = trig::atan2(move.y, move.x) + trig::pi / 2;
  for (double c : {wall, wall + trig::pi}) {
    double r = delta >= 0 ? wrap_positive(c - start) : -wrap_positive(start - c);
    if (delta > 0 ? (r > 0 && r < delta) : (r < 0 && r > delta)) at.push_back({r, true});
  }
  std::sort(at.begin(), at.end(), [&](const auto& a, const auto& b) {
    return delta >= 0 ? a.first < b.first : a.first > b.first;
  });
  for (std::size_t j = 0; j < at.size(); ++j) {
    curve::Vec2 n;
    if (j == 0 && !at[j].second) {
      n = n_in;
    } else if (j + 1 == at.size() && !at[j].second) {
      n = n_out;
    } else {
      const double phi = start + at[j].first;
      n = {trig::cos(phi), trig::sin(phi)};
    }
    out.push_back({v + n * e, at[j].second ? 0 : side_of(n, move)});
  }
}

// A ring swept by (dx, dy) with corners rounded by e: the moved copy on the
// side facing the move, the ring itself on the other, a straight wall where
// they meet.
std::optional<model::SubPath> block_piece(const overlay::Ring& ring, curve::Vec2 move, double e, double step_max) {
  std::vector<curve::Point> pts;
  pts.reserve(ring.size());
  for (const auto& p : ring) {
    curve::Point q{p.x, p.y};
    if (pts.empty() || curve::distance(pts.back(), q) > kMinEdge) pts.push_back(q);
  }
  while (pts.size() > 1 && curve::distance(pts.back(), pts.front()) <= kMinEdge) pts.pop_back();
  const std::size_t n = pts.size();
  if (n < 3) return std::nullopt;

  // The corners' steps together stay within the ring's budget.
  double turn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const curve::Vec2 a = outward(pts[(i + n - 1) % n], pts[i]), b = outward(pts[i], pts[(i + 1) % n]);
    turn += std::fabs(trig::atan2(curve::cross(a, b), curve::dot(a, b)));
  }
  if (e > 0 && step_max > 0 && turn / step_max > static_cast<double>(kMaxRingSteps))
    step_max = turn / static_cast<double>(kMaxRingSteps);

  std::vector<Sample> samples;
  samples.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    const curve::Point prev = pts[(i + n - 1) % n], v = pts[i], next = pts[(i + 1) % n];
    corner_samples(samples, v, outward(prev, v), outward(v, next), e, move, step_max);
  }

  // The side in force before the first sample: the last decided one.
  int current = -1;
  for (std::size_t j = samples.size(); j-- > 0;) {
    if (samples[j].side != 0) {
      current = samples[j].side;
      break;
    }
  }
  std::vector<curve::Point> out;
  out.reserve(samples.size() + 8);
  auto emit = [&](curve::Point p, int side) { out.push_back(side > 0 ? p + move : p); };
  for (std::size_t j = 0; j < samples.size(); ++j) {
    const Sample& s = samples[j];
    if (s.side != 0) {
      emit(s.p, s.side);
      current = s.side;
      continue;
    }
    emit(s.p, current);
    const Sample& after = samples[(j + 1) % samples.size()];
    if (after.side != 0 && after.side != current) {
      current = after.side;
      emit(s.p, current);
    }
  }

  std::vector<curve::Point> merged;
  merged.reserve(out.size());
  for (const auto& p : out) {
    if (merged.empty() || curve::distance(merged.back(), p) > kMergeDistance) merged.push_back(p);
  }
  while (merged.size() > 1 && curve::distance(merged.back(), merged.front()) <= kMergeDistance) merged.pop_back();
  if (merged.size() <= 2) return std::nullopt;
  model::SubPath sub;
  sub.closed = true;
  sub.anchors.reserve(merged.size());
  for (const auto& p : merged) sub.anchors.push_back({{p.x, p.y}, {}, {}});
  return sub;
}

std::vector<model::VectorPath> block_pieces(const model::VectorPath& base, curve::Vec2 move, double e) {
  std::vector<model::VectorPath> out;
  const double step_max = corner_step(e);
  for (const overlay::Shape& shape : extrude::nest_contours(path::to_bezpath(base))) {
    if (auto sub = block_piece(shape.outer, move, e, step_max)) out.push_back({{std::move(*sub)}});
    for (const auto& hole : shape.holes)
      if (auto sub = block_piece(hole, move, e, step_max)) out.push_back({{std::move(*sub)}});
  }
  return out;
}

std::vector<model::VectorPath> cast_pieces(const model::VectorPath& base, const model::ShadowKind::Cast& cast,
                                           double e) {
  const auto box = curve::bounding_box(path::to_bezpath(base));
  if (!box || !(box->height() > kMinMove)) return {};
  const double y1 = box->y1;
  const double s = cast.skew_deg * trig::pi / 180;
  const double tan_s = trig::sin(s) / trig::cos(s);
  const double len = cast.mirror ? -cast.length : cast.length;
  // x' = x + tan(s) (y1 - y), y' = y1 + L (y - y1)
  const curve::Affine lean{1, 0, -tan_s, len, tan_s * y1, y1 - len * y1};
  std::vector<model::VectorPath> out;
  keep_if_drawn(out, grown(mapped(base, lean), e));
  return out;
}

// How far the hull's grown edge may stand off the true grown outline.
constexpr double kHullSag = 0.01;
constexpr double kHullFlatten = 0.01;

// The convex hull of every point of the outline, counter-clockwise (y up),
// by the monotone chain; collinear points are left out.
std::vector<curve::Point> hull_of(const model::VectorPath& outline) {
  std::vector<curve::Point> pts;
  for (const curve::Polyline& line : curve::flatten_polylines(path::to_bezpath(outline), kHullFlatten))
    for (const curve::Point& p : line.points)
      if (std::isfinite(p.x) && std::isfinite(p.y)) pts.push_back(p);
  std::sort(pts.begin(), pts.end(), [](curve::Point a, curve::Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return {};
  std::vector<curve::Point> hull(2 * pts.size());
  std::size_t k = 0;
  auto turn = [&](curve::Point p) {
    return curve::cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]);
  };
  for (const curve::Point& p : pts) {
    while (k >= 2 && turn(p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

// An outline grown by e is the set within e of it. When e is large against
// the outline, that is its convex hull grown, but for a sag of at most
// (longest hull edge)^2 / (8 e) along each hull edge: every notch is filled
// long before. Grown by the general offset, every spike of such an outline
// adds an arc that crosses all the others, and the union of them all takes
// seconds; the hull grown directly is a handful of arcs and edges. None when
// e is not that large.
std::optional<model::VectorPath> far_grown(const model::VectorPath& outline, double e) {
  if (!(e > 0) || !std::isfinite(e)) return std::nullopt;
  const std::vector<curve::Point> hull = hull_of(outline);
  const std::size_t n = hull.size();
  if (n < 3) return std::nullopt;
  double longest = 0;
  for (std::size_t i = 0; i < n; ++i) longest = std::max(longest, curve::distance(hull[i], hull[(i + 1) % n]));
  if (!(longest * longest / (8 * e) <= kHullSag)) return std::nullopt;
  // The arcs take the steps of the general offset's round joins.
  const double step = std::clamp(offset::round_step(e), trig::pi / 100, trig::pi / 4);
  model::SubPath sub;
  sub.closed = true;
  auto put = [&](curve::Point p) { sub.anchors.push_back({{p.x, p.y}, {}, {}}); };
  for (std::size_t i = 0; i < n; ++i) {
    const curve::Point prev = hull[(i + n - 1) % n], v = hull[i], next = hull[(i + 1) % n];
    // Outward of a counter-clockwise ring is on the right of each edge.
    const curve::Vec2 n_in = -outward(prev, v), n_out = -outward(v, next);
    const double from = trig::atan2(n_in.y, n_in.x);
    const double turn = trig::atan2(curve::cross(n_in, n_out), curve::dot(n_in, n_out));
    const auto steps = static_cast<std::size_t>(std::max(1.0, std::ceil(std::fabs(turn) / step)));
    put(v + n_in * e);
    for (std::size_t j = 1; j < steps; ++j) {
      const double phi = from + turn * static_cast<double>(j) / static_cast<double>(steps);
      put(v + curve::Vec2{trig::cos(phi), trig::sin(phi)} * e);
    }
    put(v + n_out * e);
  }
  return model::VectorPath{{std::move(sub)}};
}

}  // namespace

model::VectorPath grown(model::VectorPath outline, double e) {
  if (e == 0) return outline;
  if (auto far = far_grown(outline, e)) return std::move(*far);
  return offset::offset_path(outline, e, kRoundJoin);
}

double corner_step(double e) {
  if (!(e > 0)) return trig::pi;
  const double m = std::min(kArcTolerance / e, 1.0);
  // acos(1 - m), written so that small m keeps its digits.
  return 2 * trig::atan2(std::sqrt(m * (2 - m)), 1 - m);
}

bool draws(const model::ShadowMeta& meta) {
  const bool moves = std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, model::ShadowKind::Cast>) {
          return std::isfinite(k.skew_deg) && std::isfinite(k.length) && std::fabs(k.length) > kMinMove;
        } else {
          return std::isfinite(k.dx) && std::isfinite(k.dy) && std::sqrt(k.dx * k.dx + k.dy * k.dy) > kMinMove;
        }
      },
      meta.kind.value);
  return moves || finite_above(meta.expand, kMinMove);
}

std::vector<model::VectorPath> shadow_pieces(const model::VectorPath& outline, const model::ShadowMeta& meta) {
  if (!draws(meta)) return {};
  model::VectorPath base = outline;
  // A round of 0 leaves every corner as it is.
  if (std::isfinite(meta.round) && meta.round > 0) {
    model::VectorPath rounded = corner::round_cells(outline, meta.round);
    if (!path::is_empty(rounded)) base = std::move(rounded);
  }
  const double e = finite_above(meta.expand, kMinMove) ? meta.expand : 0.0;
  return std::visit(
      [&](const auto& k) -> std::vector<model::VectorPath> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, model::ShadowKind::Drop>) {
          std::vector<model::VectorPath> out;
          const double dx = std::isfinite(k.dx) ? k.dx : 0, dy = std::isfinite(k.dy) ? k.dy : 0;
          keep_if_drawn(out, grown(mapped(base, curve::Affine::translate({dx, dy})), e));
          return out;
        } else if constexpr (std::is_same_v<K, model::ShadowKind::Block>) {
          const double dx = std::isfinite(k.dx) ? k.dx : 0, dy = std::isfinite(k.dy) ? k.dy : 0;
          return block_pieces(base, {dx, dy}, e);
        } else {
          if (!std::isfinite(k.skew_deg) || !std::isfinite(k.length)) return {};
          return cast_pieces(base, k, e);
        }
      },
      meta.kind.value);
}

namespace {

// The pieces last made, by the text of what they are made from (the object's
// own geometry and its shadow without the colour): copies of one shape in a
// step and repeat, and an object restyled or selected, share their shadow,
// which may take a tenth of a second for a spiky outline grown and rounded.
// Bounded in entries and in anchors kept.
struct KeptPieces {
  std::string key;
  std::vector<model::VectorPath> pieces;
  std::size_t anchors = 0;
};
constexpr std::size_t kKeptShadows = 32;
constexpr std::size_t kKeptAnchors = 400000;
thread_local std::vector<KeptPieces> kept_pieces;  // most recent last

std::size_t anchors_of(const std::vector<model::VectorPath>& pieces) {
  std::size_t n = 0;
  for (const auto& piece : pieces)
    for (const auto& sub : piece.subpaths) n += sub.anchors.size();
  return n;
}

}  // namespace

std::vector<model::VectorPath> shadow_pieces(const model::Object& object) {
  if (!object.shadow) return {};
  model::ShadowMeta shape = *object.shadow;
  shape.color = {};
  std::string key = json::to_json_compact(object.geometry);
  key += json::to_json_compact(shape);
  auto& kept = kept_pieces;
  for (std::size_t i = kept.size(); i-- > 0;) {
    if (kept[i].key != key) continue;
    std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                kept.end());
    return kept.back().pieces;
  }
  std::vector<model::VectorPath> pieces =
      shadow_pieces(object_paths::geometry_vector_path(object.geometry), *object.shadow);
  const std::size_t anchors = anchors_of(pieces);
  if (anchors > kKeptAnchors) return pieces;
  std::size_t total = anchors;
  for (const auto& k : kept) total += k.anchors;
  while (!kept.empty() && (kept.size() >= kKeptShadows || total > kKeptAnchors)) {
    total -= kept.front().anchors;
    kept.erase(kept.begin());
  }
  kept.push_back({std::move(key), pieces, anchors});
  return pieces;
}

}  // namespace shadow
