/*
 * Rounds or chamfers selected corners of vector subpaths. Anchors become line or cubic segments,
 * corner_at describes the turn between two of them, and corner_cut finds where each segment must
 * end and what joins the ends. round_subpath first cuts corners independently, then divides
 * segments that neighbours compete for, then hands out leftover room, and finally rebuilds the
 * anchors. Straight corners have a closed formula, while curved ones need a numeric search for the
 * arc centre. Corners are described from the unmodified subpath, so indices hold until the
 * rebuild.
 */
#include "zarvik-core/geom/corner.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "zarvik-core/geom/path.h"

namespace corner {
namespace {

using curve::Point;
using curve::Vec2;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinTurn = 0.017453292519943295;  // 1 degree
// Near a full reversal tan((pi - theta) / 2) goes to zero and the setback size / tan grows without
// bound, so such turns are not treated as corners.
constexpr double kMaxTurn = 3.1405926535897932;    // pi - 0.001
constexpr double kLengthAccuracy = 1e-7;
// Points closer than this are taken as one, and cuts no longer than this are dropped.
constexpr double kSame = 1e-6;

double len(Vec2 v) { return curve::hypot(v); }

std::optional<Vec2> unit(Vec2 v) {
  // The negated comparison also turns away a NaN length.
  const double l = len(v);
  if (!(l > 1e-12)) return std::nullopt;
  return v / l;
}

// The first of the candidates longer than 1e-9, else zero.
Vec2 first_long(std::initializer_list<Vec2> candidates) {
  for (Vec2 c : candidates)
    if (len(c) > 1e-9) return c;
  return {};
}

// A cubic whose first control point sits on its start has no derivative there, so the next
// distinct point gives the direction.
Vec2 start_direction(const CornerSeg& s) {
  if (!s.cubic) return s.p1 - s.p0;
  return first_long({s.p1 - s.p0, s.p2 - s.p0, s.p3 - s.p0});
}

Vec2 end_direction(const CornerSeg& s) {
  if (!s.cubic) return s.p1 - s.p0;
  return first_long({s.p3 - s.p2, s.p3 - s.p1, s.p3 - s.p0});
}

// True when the segment's other points all coincide with p0, leaving no direction to measure.
bool degenerate(const CornerSeg& s) {
  if (!s.cubic) return !(curve::distance(s.p0, s.p1) > kSame);
  return !(curve::distance(s.p0, s.p1) > kSame || curve::distance(s.p0, s.p2) > kSame ||
           curve::distance(s.p0, s.p3) > kSame);
}

Vec2 rotate(Vec2 v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 left_normal(Vec2 t) { return {-t.y, t.x}; }

// The least of the values, ignoring those that are not numbers.
double least(std::initializer_list<double> values) {
  // Stays NaN when no value is a number.
  double out = NAN;
  for (double v : values)
    if (!std::isnan(v) && (std::isnan(out) || v < out)) out = v;
  return out;
}

double distance_to(const CornerSeg& s, Point p) {
  if (s.cubic) return std::sqrt(curve::nearest(s.as_cubic(), p).distance_sq);
  const Vec2 d = s.p1 - s.p0;
  const double l2 = curve::hypot2(d);
  double t = l2 > 0 ? curve::dot(p - s.p0, d) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return curve::distance(p, s.p0 + d * t);
}

// The parameter at arc length s from the start (1 past the whole length).
double param_at_length(const CornerSeg& seg, double s) {
  // Not clamped for a line: a distance beyond its length gives more than 1, and the caller clamps.
  if (!seg.cubic) return s / seg.length();
  const curve::CubicBez c = seg.as_cubic();
  if (s >= curve::arclen(c, kLengthAccuracy)) return 1.0;
  return curve::inv_arclen(c, s, kLengthAccuracy);
}

double param_at_length_from_end(const CornerSeg& seg, double s) {
  if (!seg.cubic) return 1.0 - s / seg.length();
  // Measures from the far end by reversing the control points; parameter q on the reversed curve
  // is 1 - q on the given one.
  const curve::CubicBez r{seg.p3, seg.p2, seg.p1, seg.p0};
  if (s >= curve::arclen(r, kLengthAccuracy)) return 0.0;
  return 1.0 - curve::inv_arclen(r, s, kLengthAccuracy);
}

CornerCut chamfer_cut(const Corner& c, double size, double limit_in, double limit_out) {
  CornerCut cut;
  // Both sides are cut by the same arc length: size 10 with limits 4 and 7 takes 4 from each.
  const double l = least({size, limit_in, limit_out});
  if (!(l > kSame)) return cut;
  const double t_in = std::clamp(param_at_length_from_end(c.incoming, l), 0.0, 1.0);
  const double t_out = std::clamp(param_at_length(c.outgoing, l), 0.0, 1.0);
  const auto tan_in = c.incoming.tangent_at(t_in), tan_out = c.outgoing.tangent_at(t_out);
  if (!tan_in || !tan_out) return cut;
  cut.kind = CutKind::chamfer;
  cut.t_in = t_in;
  cut.t_out = t_out;
  cut.p_in = c.incoming.point_at(t_in);
  cut.p_out = c.outgoing.point_at(t_out);
  cut.tan_in = *tan_in;
  cut.tan_out = *tan_out;
  cut.d_in = cut.d_out = cut.achieved = l;
  return cut;
}

// Closed form for two straight segments. The setback from the corner is radius / k, so a right
// angle has k = 1 and radius 10 removes 10 from each side, while a 120 degree turn has k of about
// 0.577 and removes about 17.3.
CornerCut line_fillet(const Corner& c, double size, double limit_in, double limit_out) {
  CornerCut cut;
  const Point corner = c.incoming.p1;
  const double k = std::tan((kPi - c.theta) / 2.0);
  const double l = least({size / k, limit_in, limit_out});
  if (!(l > kSame)) return cut;
  cut.kind = CutKind::arc;
  // The radius shrinks with the setback: at a right angle a limit of 4 leaves radius 4.
  cut.radius = cut.achieved = l * k;
  cut.p_in = corner - c.u * l;
  cut.p_out = corner + c.v * l;
  // sign puts the centre on the inner side of the turn, where the left normal is reversed for a
  // right-hand one.
  cut.centre = cut.p_in + left_normal(c.u) * (c.sign * cut.radius);
  cut.sweep = c.theta;
  cut.t_in = 1.0 - l / c.incoming.length();
  cut.t_out = l / c.outgoing.length();
  cut.d_in = cut.d_out = l;
  cut.tan_in = c.u;
  cut.tan_out = c.v;
  return cut;
}

// A too_big trial still carries a usable ratio for the next guess; a failed one has none.
enum class Outcome { fits, too_big, failed };

struct Trial {
  Outcome outcome = Outcome::failed;
  double ratio = 0.0;
  CornerCut cut;
};

// One radius tried against curved segments: the point where the two offset
// curves cross is the arc's centre.
Trial fillet_trial(const Corner& c, double r, double limit_in, double limit_out) {
  Trial failed;
  if (!(r > 0.0)) return failed;
  const CornerSeg& in = c.incoming;
  const CornerSeg& out = c.outgoing;
  // Gives the point at distance r from the segment on the inner side of the turn. The arc's centre
  // has to lie on this offset of both segments.
  auto offset = [&](const CornerSeg& s, double t) -> std::optional<Point> {
    const auto tan = s.tangent_at(t);
    if (!tan) return std::nullopt;
    return s.point_at(t) + left_normal(*tan) * (c.sign * r);
  };

  // Both offset curves are sampled outward from the corner: a runs backwards along the incoming
  // segment and b forwards along the outgoing one.
  constexpr int kSamples = 24;
  Point a[kSamples + 1], b[kSamples + 1];
  for (int i = 0; i <= kSamples; ++i) {
    const auto pa = offset(in, 1.0 - double(i) / kSamples);
    const auto pb = offset(out, double(i) / kSamples);
    if (!pa || !pb) return failed;
    a[i] = *pa;
    b[i] = *pb;
  }
  bool found = false;
  double u0 = 0, u1 = 0;
  // Pairs are tried in order of rising i + j, so the first crossing found is one near the corner.
  for (int sum = 0; sum <= 2 * (kSamples - 1) && !found; ++sum) {
    for (int i = std::max(0, sum - (kSamples - 1)); i <= std::min(sum, kSamples - 1); ++i) {
      const int j = sum - i;
      const Vec2 da = a[i + 1] - a[i], db = b[j + 1] - b[j];
      const double det = curve::cross(da, db);
      if (std::fabs(det) < 1e-18) continue;
      const Vec2 w = b[j] - a[i];
      // Solves a[i] + s * da = b[j] + t * db; the crossing counts only if it lies on both pieces.
      const double s = curve::cross(w, db) / det, t = curve::cross(w, da) / det;
      if (s < 0 || s > 1 || t < 0 || t > 1) continue;
      // Back to curve parameters: i = 6 with s = 0 gives u0 = 1 - 6/24 = 0.75.
      u0 = 1.0 - (s + i) / kSamples;
      u1 = (t + j) / kSamples;
      found = true;
      break;
    }
  }
  if (!found) return failed;

  auto residual = [&](double p, double q) -> std::optional<Vec2> {
    const auto x = offset(in, p), y = offset(out, q);
    if (!x || !y) return std::nullopt;
    return *x - *y;
  };
  const double tolerance = (r + 1.0) * 1e-11;
  // Newton steps refine the sampled crossing until the two offset points meet. Slopes are measured
  // by small differences.
  for (int step = 0; step < 16; ++step) {
    const auto f = residual(u0, u1);
    if (!f) return failed;
    if (len(*f) <= tolerance) break;
    // Clamping to 0..1 makes the difference one-sided at an end, which is why the slope is divided
    // by the actual hi0 - lo0.
    const double lo0 = std::max(u0 - 1e-6, 0.0), hi0 = std::min(u0 + 1e-6, 1.0);
    const double lo1 = std::max(u1 - 1e-6, 0.0), hi1 = std::min(u1 + 1e-6, 1.0);
    const auto in_hi = offset(in, hi0), in_lo = offset(in, lo0);
    const auto out_hi = offset(out, hi1), out_lo = offset(out, lo1);
    if (!in_hi || !in_lo || !out_hi || !out_lo) return failed;
    const Vec2 j0 = (*in_hi - *in_lo) / (hi0 - lo0);
    // Negated because the residual subtracts the outgoing offset.
    const Vec2 j1 = -((*out_hi - *out_lo) / (hi1 - lo1));
    const double det = j0.x * j1.y - j1.x * j0.y;
    if (std::fabs(det) < 1e-18) break;
    const double d0 = (f->x * j1.y - j1.x * f->y) / det;
    const double d1 = (j0.x * f->y - f->x * j0.y) / det;
    u0 = std::clamp(u0 - d0, 0.0, 1.0);
    u1 = std::clamp(u1 - d1, 0.0, 1.0);
  }

  const auto tan_in = in.tangent_at(u0), tan_out = out.tangent_at(u1);
  if (!tan_in || !tan_out) return failed;
  // A contact at the corner itself would remove nothing from that segment, so it is no fillet.
  if (!(u1 > 1e-12) || !(u0 < 0.999999999999)) return failed;
  const auto oa = offset(in, u0), ob = offset(out, u1);
  // The loop may stop without converging, after 16 steps or on near-parallel offsets, so the
  // meeting of the points is checked again with a looser tolerance.
  if (!oa || !ob || !(len(*oa - *ob) <= (r + 1.0) * 1e-6)) return failed;
  const Point centre = (*oa + *ob) / 2.0;

  // A curved segment may bend back towards the centre elsewhere. If its nearest point is closer
  // than r, the arc would cross it and the radius is refused.
  const double clearance = r - (r * 1e-6 + 1e-9);
  if (!(distance_to(in, centre) >= clearance) || !(distance_to(out, centre) >= clearance))
    return failed;

  const Point p_in = in.point_at(u0), p_out = out.point_at(u1);
  const double turn = (std::atan2(p_out.y - centre.y, p_out.x - centre.x) -
                       std::atan2(p_in.y - centre.y, p_in.x - centre.x)) *
                      c.sign;
  // Brings the turn into 0 to 2 pi: angles from 3.0 to -3.0 with sign 1 give -6, which becomes
  // about 0.283.
  double sweep = std::fmod(turn, 2 * kPi);
  if (sweep < 0) sweep += 2 * kPi;
  if (sweep >= 2 * kPi) sweep -= 2 * kPi;
  if (!(sweep >= 1e-9 && sweep < 2 * kPi - 1e-6)) return failed;

  Trial t;
  t.cut.kind = CutKind::arc;
  t.cut.centre = centre;
  t.cut.radius = t.cut.achieved = r;
  t.cut.sweep = sweep;
  t.cut.t_in = u0;
  t.cut.t_out = u1;
  t.cut.d_in = in.part(u0, 1.0).length();
  t.cut.d_out = out.part(0.0, u1).length();
  t.cut.p_in = p_in;
  t.cut.p_out = p_out;
  t.cut.tan_in = *tan_in;
  t.cut.tan_out = *tan_out;
  // The larger share of a limit used up on either side: taking 6 where 4 is allowed gives 1.5.
  // fmax ignores a NaN operand, so a limit that is not a number does not count.
  t.ratio = std::fmax(t.cut.d_out / limit_out, t.cut.d_in / limit_in);
  t.outcome = t.ratio <= 1.000000001 ? Outcome::fits : Outcome::too_big;
  return t;
}

// The largest radius up to size whose arc fits within the limits: guesses
// from the fit ratio where they bracket, halving otherwise.
CornerCut curve_fillet(const Corner& c, double size, double limit_in, double limit_out) {
  CornerCut best;
  // lo is the largest radius known to fit and hi the smallest known not to. The full size is tried
  // first and ends the search if it fits.
  double lo = 0.0, hi = size, r = size;
  std::optional<bool> previous_fit;
  for (int trial = 0; trial < 48; ++trial) {
    if (hi - lo <= 1e-9 * size) break;
    const Trial t = fillet_trial(c, r, limit_in, limit_out);
    std::optional<double> guess;
    const bool fit = t.outcome == Outcome::fits;
    if (fit) {
      best = t.cut;
      lo = r;
      if (r >= size || t.ratio >= 0.9999999) break;
      // Assumes the used length grows in proportion to the radius: radius 10 at ratio 2 suggests
      // 5.
      guess = r / t.ratio;
    } else {
      hi = r;
      if (t.outcome == Outcome::too_big) guess = r / t.ratio;
    }
    // A guess is used only on the first trial or when the outcome has just flipped. Repeated
    // results on one side force a halving, so the bracket keeps shrinking.
    const bool changed = !previous_fit || *previous_fit != fit;
    if (guess && *guess > lo && *guess < hi && changed) r = *guess;
    else r = (lo + hi) / 2.0;
    previous_fit = fit;
  }
  return best;
}

struct Written {
  model::Anchor anchor;
  // Set for anchors that a cut produced. Two plain anchors are never merged, even if they
  // coincide.
  bool generated = false;
};

// A missing handle counts as lying on the point.
bool near_point(const std::optional<model::Point>& handle, model::Point p) {
  return !handle || std::hypot(handle->x - p.x, handle->y - p.y) <= kSame;
}

// The handles facing each other must also be collapsed, otherwise merging would drop a visible
// loop between the two anchors.
bool mergeable(const Written& a, const Written& b) {
  return (a.generated || b.generated) &&
         std::hypot(a.anchor.point.x - b.anchor.point.x, a.anchor.point.y - b.anchor.point.y) <= kSame &&
         near_point(a.anchor.handle_out, a.anchor.point) && near_point(b.anchor.handle_in, b.anchor.point);
}

model::Point to_model(Point p) { return {p.x, p.y}; }

// A handle that lies on the chord from a towards b counts as absent.
bool handle_on_chord(Point a, Point b, std::optional<model::Point> handle) {
  if (!handle) return true;
  const Vec2 chord = b - a;
  const double l = len(chord);
  // With both ends at one point there is no chord, so a present handle makes the segment a curve.
  if (!(l > kSame)) return false;
  const Vec2 h = path::to_curve(*handle) - a;
  const double off = std::fabs(curve::cross(chord, h)) / l;
  const double along = curve::dot(chord, h) / l;
  // The allowed offset scales with the chord: a length of 100 permits 0.1. A handle pointing
  // backwards from a does not qualify.
  return off <= 0.001 * l && along >= -1e-6;
}

}  // namespace

Point CornerSeg::point_at(double t) const {
  if (!cubic) return p0 + (p1 - p0) * t;
  return curve::eval(as_cubic(), t);
}

std::optional<Vec2> CornerSeg::tangent_at(double t) const {
  if (!cubic) return unit(p1 - p0);
  Vec2 d;
  if (t <= 0.0) {
    d = first_long({p1 - p0, p2 - p0, p3 - p0});
  } else if (t >= 1.0) {
    d = first_long({p3 - p2, p3 - p1, p3 - p0});
  } else {
    d = curve::deriv(as_cubic(), t);
    // At a cusp inside the curve the derivative vanishes, so the direction is taken slightly
    // further on.
    if (!(len(d) > 1e-12)) d = curve::deriv(as_cubic(), std::min(t + 1e-4, 1.0));
  }
  return unit(d);
}

double CornerSeg::length() const {
  if (!cubic) return curve::distance(p0, p1);
  return curve::arclen(as_cubic(), kLengthAccuracy);
}

CornerSeg CornerSeg::part(double t0, double t1) const {
  if (!cubic) return line(point_at(t0), point_at(t1));
  return curve_of(curve::subsegment(as_cubic(), t0, t1));
}

// Becomes a line only if the handles at both ends lie on the chord, which lets line_fillet treat
// the corner exactly. Otherwise a missing handle is replaced by its own anchor point.
CornerSeg segment_between(const model::Anchor& a, const model::Anchor& b) {
  const Point pa = path::to_curve(a.point), pb = path::to_curve(b.point);
  if (handle_on_chord(pa, pb, a.handle_out) && handle_on_chord(pb, pa, b.handle_in))
    return CornerSeg::line(pa, pb);
  return CornerSeg::curve_of({pa, a.handle_out ? path::to_curve(*a.handle_out) : pa,
                              b.handle_in ? path::to_curve(*b.handle_in) : pb, pb});
}

std::vector<CornerSeg> subpath_segments(const model::SubPath& sp) {
  std::vector<CornerSeg> out;
  const std::size_t n = sp.anchors.size();
  if (n == 0) return out;
  // Segment j starts at anchor j, and later steps rely on this. Three anchors give three segments
  // when closed, the last returning to anchor 0, and two when open.
  const std::size_t count = sp.closed ? n : n - 1;
  for (std::size_t j = 0; j < count; ++j) out.push_back(segment_between(sp.anchors[j], sp.anchors[(j + 1) % n]));
  return out;
}

std::optional<Corner> corner_at(std::size_t n, bool closed, const std::vector<CornerSeg>& segs,
                                std::size_t index) {
  if (index >= n) return std::nullopt;
  std::size_t incoming;
  if (closed) {
    if (n < 2) return std::nullopt;
    incoming = (index + n - 1) % n;
  } else {
    // The ends of an open subpath have a segment on one side only and so are not corners.
    if (index == 0 || index + 1 >= n) return std::nullopt;
    incoming = index - 1;
  }
  if (incoming >= segs.size() || index >= segs.size()) return std::nullopt;
  Corner c;
  c.incoming = segs[incoming];
  c.outgoing = segs[index];
  c.incoming_index = incoming;
  c.index = index;
  if (degenerate(c.incoming) || degenerate(c.outgoing)) return std::nullopt;
  const auto u = unit(end_direction(c.incoming)), v = unit(start_direction(c.outgoing));
  if (!u || !v) return std::nullopt;
  c.u = *u;
  c.v = *v;
  const double cr = curve::cross(c.u, c.v);
  c.sign = cr >= 0.0 ? 1.0 : -1.0;
  // theta is the change of direction, not the inner angle: going straight on is 0, and u = (1, 0)
  // with v = (0, 1) gives pi/2 and sign 1.
  c.theta = std::atan2(std::fabs(cr), curve::dot(c.u, c.v));
  if (!(c.theta >= kMinTurn && c.theta <= kMaxTurn)) return std::nullopt;
  return c;
}

CornerCut corner_cut(const Corner& c, CornerStyle style, double size, double limit_in,
                     double limit_out) {
  // A limit that is not a number does not restrict the cut.
  if (!(size > 0.0) || limit_in <= kSame || limit_out <= kSame) return {};
  if (style == CornerStyle::chamfer) return chamfer_cut(c, size, limit_in, limit_out);
  if (!c.incoming.cubic && !c.outgoing.cubic) return line_fillet(c, size, limit_in, limit_out);
  return curve_fillet(c, size, limit_in, limit_out);
}

// Returns the rebuilt subpath with the number of corners cut, or nothing when no selected anchor
// is a corner or no cut succeeds. The caller then leaves its subpath as it is.
std::optional<std::pair<model::SubPath, std::size_t>> round_subpath(
    const model::SubPath& sp, const std::vector<std::size_t>& selected, CornerStyle style,
    double size) {
  const std::size_t n = sp.anchors.size();
  const std::vector<CornerSeg> segs = subpath_segments(sp);
  std::vector<std::optional<Corner>> corners(n);
  bool any = false;
  for (std::size_t index : selected) {
    // Skips indices out of range and repeats of a corner already found.
    if (index >= n || corners[index]) continue;
    corners[index] = corner_at(n, sp.closed, segs, index);
    any = any || corners[index].has_value();
  }
  if (!any) return std::nullopt;

  std::vector<double> seg_len(segs.size(), 0.0);
  std::vector<bool> measured(segs.size(), false);
  // Lengths are measured on first use and kept, since curved ones are integrated numerically and
  // each is asked for in several passes.
  auto length_of = [&](std::size_t j) {
    if (!measured[j]) seg_len[j] = segs[j].length(), measured[j] = true;
    return seg_len[j];
  };

  // Pass 1: every corner alone on its two segments.
  std::vector<CornerCut> cuts(n);
  struct Want {
    bool has = false;
    double in = 0.0, out = 0.0;
  };
  // What a corner would take from each side at full size, even when its own cut came out smaller.
  // Sharing is based on this demand.
  std::vector<Want> wants(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!corners[i]) continue;
    const Corner& c = *corners[i];
    cuts[i] = corner_cut(c, style, size, length_of(c.incoming_index), length_of(c.index));
    if (cuts[i].kind == CutKind::none) continue;
    Want& w = wants[i];
    w.has = true;
    if (style == CornerStyle::chamfer) {
      w.in = w.out = size;
    } else if (c.incoming.cubic || c.outgoing.cubic) {
      // Scales the measured removal up to full size: 6 removed at radius 4 means 12 is wanted at
      // size 8.
      w.in = cuts[i].d_in * size / cuts[i].achieved;
      w.out = cuts[i].d_out * size / cuts[i].achieved;
    } else {
      w.in = w.out = size / std::tan((kPi - c.theta) / 2.0);
    }
  }

  // Pass 2: a segment wanted from both ends is shared in proportion.
  auto share = [](double length, double mine, double other) {
    // With length 10 and wants of 8 and 12, the first gets 8 * 10 / 20 = 4 and the other 6. With
    // wants of 3 and 4 there is no conflict, and the first may use up to 10 - 4 = 6.
    return length < mine + other ? mine * length / (mine + other) : length - other;
  };
  std::vector<double> limit_in(n, 0.0), limit_out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!wants[i].has) continue;
    const Corner& c = *corners[i];
    // The incoming segment's index is also that of the anchor at its start, so this reads the
    // neighbour's claim on the same segment.
    const double o_in = wants[c.incoming_index].has ? wants[c.incoming_index].out : 0.0;
    const std::size_t next = (i + 1) % n;
    const double o_out = wants[next].has ? wants[next].in : 0.0;
    limit_in[i] = share(length_of(c.incoming_index), wants[i].in, o_in);
    limit_out[i] = share(length_of(c.index), wants[i].out, o_out);
    // A cut already inside its share is kept, which spares another search.
    if (cuts[i].d_in > limit_in[i] || cuts[i].d_out > limit_out[i])
      cuts[i] = corner_cut(c, style, size, limit_in[i], limit_out[i]);
  }

  // Pass 3: a corner short of its size takes what its neighbours left.
  auto removed_out = [&](std::size_t at) { return cuts[at].kind == CutKind::none ? 0.0 : cuts[at].d_out; };
  auto removed_in = [&](std::size_t at) { return cuts[at].kind == CutKind::none ? 0.0 : cuts[at].d_in; };
  // Corners are handled in index order and the room is computed from the current cuts, so a later
  // corner sees what an earlier one has just taken.
  for (std::size_t i = 0; i < n; ++i) {
    if (!wants[i].has) continue;
    if (cuts[i].kind != CutKind::none && !(cuts[i].achieved < 0.999999999 * size)) continue;
    const Corner& c = *corners[i];
    const double room_in = length_of(c.incoming_index) - removed_out(c.incoming_index);
    const double room_out = length_of(c.index) - removed_in((i + 1) % n);
    if (room_in > limit_in[i] * 1.000000001 + 1e-12 || room_out > limit_out[i] * 1.000000001 + 1e-12) {
      const CornerCut again = corner_cut(c, style, size, room_in, room_out);
      // A failed retry leaves the earlier cut in place.
      if (again.kind != CutKind::none) cuts[i] = again;
    }
  }

  std::size_t count = 0;
  for (const CornerCut& cut : cuts) count += cut.kind != CutKind::none;
  if (count == 0) return std::nullopt;

  // Trim every segment between the cuts at its two ends.
  std::vector<std::optional<CornerSeg>> trimmed(segs.size());
  for (std::size_t j = 0; j < segs.size(); ++j) {
    const CornerCut& at_start = cuts[j];
    const CornerCut& at_end = cuts[(j + 1) % n];
    const double t0 = at_start.kind == CutKind::none ? 0.0 : at_start.t_out;
    const double t1 = at_end.kind == CutKind::none ? 1.0 : at_end.t_in;
    // Untouched segments stay empty here, and their anchors then keep their own handles.
    if (t0 == 0.0 && t1 == 1.0) continue;
    // Cuts that use up the whole segment may cross by rounding; max turns that into an empty piece
    // instead of a reversed one.
    trimmed[j] = segs[j].part(t0, std::max(t0, t1));
  }

  std::vector<Written> written;
  for (std::size_t i = 0; i < n; ++i) {
    const model::Anchor& a = sp.anchors[i];
    std::optional<model::Point> h_in = a.handle_in, h_out = a.handle_out;
    const bool has_in = sp.closed || i > 0;
    if (has_in) {
      // The incoming segment. Trimming moves its control points, so the handles are taken from the
      // trimmed curve, and a trimmed line has none.
      const std::size_t j = (i + n - 1) % n;
      if (j < trimmed.size() && trimmed[j])
        h_in = trimmed[j]->cubic ? std::optional(to_model(trimmed[j]->p2)) : std::nullopt;
    }
    if (i < trimmed.size() && trimmed[i])
      h_out = trimmed[i]->cubic ? std::optional(to_model(trimmed[i]->p1)) : std::nullopt;

    const CornerCut& cut = cuts[i];
    if (cut.kind == CutKind::none) {
      written.push_back({{a.point, h_in, h_out}, false});
    } else if (cut.kind == CutKind::chamfer) {
      written.push_back({{to_model(cut.p_in), h_in, std::nullopt}, true});
      written.push_back({{to_model(cut.p_out), std::nullopt, h_out}, true});
    } else {
      // Each cubic covers at most a quarter turn: a sweep of 2.0 needs two. The small deduction
      // keeps a right angle at one piece despite rounding.
      const int pieces = std::max(static_cast<int>(std::ceil((cut.sweep - 1e-6) / (kPi / 2))), 1);
      const double step = cut.sweep / pieces;
      // Standard handle length for a circular arc: radius 10 over a quarter turn gives about 5.52.
      const double h = 4.0 / 3.0 * std::tan(step / 4.0) * cut.radius;
      const double s = corners[i]->sign;
      for (int k = 0; k <= pieces; ++k) {
        Point p;
        Vec2 tan;
        // Both ends use the stored cut points instead of rotated ones, so the arc joins the
        // trimmed segments without a rounding gap.
        if (k == pieces) {
          p = cut.p_out;
          tan = cut.tan_out;
        } else if (k == 0) {
          p = cut.p_in;
          tan = cut.tan_in;
        } else {
          p = cut.centre + rotate(cut.p_in - cut.centre, k * s * step);
          tan = rotate(cut.tan_in, k * s * step);
        }
        model::Anchor out{to_model(p), to_model(p - tan * h), to_model(p + tan * h)};
        // The outer handles belong to the neighbouring segments; only the inner ones shape the
        // arc.
        if (k == 0) out.handle_in = h_in;
        if (k == pieces) out.handle_out = h_out;
        written.push_back({out, true});
      }
    }
  }

  std::vector<Written> merged;
  for (Written& w : written) {
    // When two cuts consume a segment completely, their end points coincide. One anchor remains,
    // with the incoming handle of the first and the outgoing handle of the second.
    if (!merged.empty() && mergeable(merged.back(), w)) {
      merged.back().anchor.handle_out = w.anchor.handle_out;
      merged.back().generated = true;
      continue;
    }
    merged.push_back(std::move(w));
  }
  // The same merge across the seam of a closed subpath; the size check leaves at least two
  // anchors.
  if (sp.closed && merged.size() > 2 && mergeable(merged.back(), merged.front())) {
    merged.front().anchor.handle_in = merged.back().anchor.handle_in;
    merged.pop_back();
  }

  model::SubPath result;
  result.closed = sp.closed;
  for (Written& w : merged) result.anchors.push_back(std::move(w.anchor));
  return std::pair{std::move(result), count};
}

std::size_t round_corners(model::VectorPath& path, const Selection& selection, CornerStyle style,
                          double size) {
  if (!std::isfinite(size) || !(size > 0.0)) return 0;
  // Grouping lets each subpath be rewritten once. Cutting changes its anchor numbering, so
  // selected indices would no longer match in a second run.
  std::map<std::size_t, std::vector<std::size_t>> groups;
  for (const auto& [sub, anchor] : selection) groups[sub].push_back(anchor);
  std::size_t total = 0;
  for (const auto& [sub, anchors] : groups) {
    if (sub >= path.subpaths.size()) continue;
    if (auto done = round_subpath(path.subpaths[sub], anchors, style, size)) {
      path.subpaths[sub] = std::move(done->first);
      total += done->second;
    }
  }
  return total;
}

// Works on a copy and selects each anchor that corner_at accepts, so smooth joins and open ends
// stay out. A radius that is not finite and positive returns the copy unchanged.
model::VectorPath round_cells(const model::VectorPath& path, double radius) {
  model::VectorPath out = path;
  if (!std::isfinite(radius) || !(radius > 0.0)) return out;
  Selection selection;
  for (std::size_t s = 0; s < path.subpaths.size(); ++s) {
    const model::SubPath& sp = path.subpaths[s];
    const auto segs = subpath_segments(sp);
    for (std::size_t i = 0; i < sp.anchors.size(); ++i)
      if (corner_at(sp.anchors.size(), sp.closed, segs, i)) selection.emplace_back(s, i);
  }
  round_corners(out, selection, CornerStyle::round, radius);
  return out;
}

}  // namespace corner
