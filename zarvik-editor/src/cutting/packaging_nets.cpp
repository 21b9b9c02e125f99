/*
 * Turns box and envelope dimensions into flat cutting nets, and nets into drawable paths. build()
 * checks the shared fields, then a template function checks its own sizes, fills in defaults and
 * drives a Builder that collects outline vertices, folds and slits. Cartons place panels in a row,
 * trays stand walls round a base polygon, and the pillow and envelope are written out vertex by
 * vertex. Outlines run clockwise with y pointing down and may repeat a vertex where two pieces
 * meet; cut_path() merges those repeats.
 */
#include "packaging_nets.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "zarvik-core/base/trig.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/path.h"

namespace cutting::nets {
namespace {

using curve::Point;

constexpr double kMm = kPxPerMm;
// circle_of() divides by the sagitta, so a smaller one is drawn and measured as a straight line.
constexpr double kStraight = 1e-6;
constexpr double kMergeOutline = 1e-7;
constexpr double kMinFold = 1e-9;
constexpr double kArcTolerance = 0.05;

Point left_of(Point d) { return {d.y, -d.x}; }
// A zero vector comes back as zero rather than NaN, which lets outward() spot an edge without
// length.
Point unit(Point v) {
  const double l = curve::hypot(v);
  return l > 0 ? v / l : Point{0, 0};
}
// Rounding can push the dot product of two unit vectors slightly past 1, where the square root
// would give NaN, so c is clamped first.
double acos_clamped(double c) {
  c = std::clamp(c, -1.0, 1.0);
  return trig::atan2(std::sqrt(1 - c * c), c);
}
double tan_of(double a) { return trig::sin(a) / trig::cos(a); }

// The circle of an arc line: centre, radius, start angle and signed sweep.
struct Circle {
  Point centre;
  double r = 0, start = 0, sweep = 0;
};
// Needs a sagitta s other than zero. For a chord of 8 and s = 2, r = (4 + 16) / 4 = 5, the centre
// lies 3 to the right of travel and the sweep is 2 * atan2(4, 3), about 106 degrees.
Circle circle_of(Point a, Point b, double s) {
  const double chord = curve::distance(a, b);
  const double r = (s * s + chord * chord / 4) / (2 * std::fabs(s));
  const Point n = unit(left_of(b - a));
  const Point centre = (a + b) / 2 + n * (s - (s > 0 ? r : -r));
  const double half = trig::atan2(chord / 2, std::sqrt(std::max(r * r - chord * chord / 4, 0.0)));
  // Once the sagitta exceeds half the chord the arc is longer than a semicircle, so the sweep is
  // the rest of the full turn.
  double sweep = std::fabs(s) > chord / 2 ? 2 * trig::pi - 2 * half : 2 * half;
  if (s < 0) sweep = -sweep;
  return {centre, r, trig::atan2(a.y - centre.y, a.x - centre.x), sweep};
}

void append_way(curve::BezPath& path, Point from, Point to, double s) {
  if (std::fabs(s) < kStraight) {
    path.els.push_back(curve::PathEl::line(to));
    return;
  }
  const Circle c = circle_of(from, to, s);
  // Four arcs of this radius join the two ends; the two flags pick the one circle_of() describes.
  curve::append_svg_arc(path, from, {c.r, c.r}, 0, std::fabs(c.sweep) > trig::pi, s > 0, to, kArcTolerance);
}

// ---- Building an outline ----

struct Flap {
  // kind decides which fields Builder::flap() reads. Templates initialise flaps by position, so
  // the order of kind, depth, tuck, start and end must stay.
  enum Kind { None, Plain, Lid, RoundTuck, Notch } kind = None;
  double depth = 0;             // plain depth or closing depth c
  double tuck = 0;              // tuck depth
  double start = 0, end = 0;    // plain insets
  double i1 = 0;                // lid step
  double cap = 0;               // lock slit cap
  double notch = 0;             // notch radius
};

// Vertices must be added in cutting order, since a vertex's sagitta describes the way to it from
// the one before.
struct Builder {
  Net net;
  double r = 0;  // corner radius

  void to(Point p, double radius = 0) { net.outline.push_back({p, radius, 0}); }
  void arc_to(Point p, double s) { net.outline.push_back({p, 0, s}); }
  void fold(Point a, Point b, double s = 0) {
    if (curve::distance(a, b) >= kMinFold) net.folds.push_back({a, b, s});
  }

  // The flap on the edge a -> b, standing out along the unit normal o.
  void flap(Point a, Point b, Point o, const Flap& f) {
    const double w = curve::distance(a, b);
    const Point e = unit(b - a);
    // u runs along the edge from a and v stands out from it, so the cases below serve top, bottom
    // and slanted edges alike.
    auto at = [&](double u, double v) { return a + e * u + o * v; };
    // Arcs drawn along +e bulge outwards when o is on the left of e.
    const double out = curve::dot(o, left_of(e)) >= 0 ? 1 : -1;
    to(a);
    switch (f.kind) {
      case Flap::None: break;
      case Flap::Plain:
        to(at(f.start, f.depth), r);
        to(at(w - f.end, f.depth), r);
        fold(a, b);
        break;
      case Flap::Lid: {
        // The tuck narrows by a step of i1 at its fold and by i2 along its sloping side. With w =
        // 100 and a tuck of 30, i2 = min(20, 8.1) = 8.1.
        const double c = f.depth, i2 = std::min(0.2 * w, 0.27 * f.tuck);
        to(at(0, c));
        to(at(f.i1, c));
        to(at(f.i1 + i2, c + f.tuck), r);
        to(at(w - f.i1 - i2, c + f.tuck), r);
        to(at(w - f.i1, c));
        to(at(w, c));
        fold(a, b);
        fold(at(f.i1, c), at(w - f.i1, c));
        break;
      }
      case Flap::RoundTuck: {
        // k is a short straight side before the curve and l the length of a lock slit. The arc
        // rises by t - k, so the middle of the tuck reaches c + t.
        const double c = f.depth, t = f.tuck, k = std::min(0.15 * t, 4 * kMm), l = std::min(f.cap, 0.2 * w);
        to(at(0, c));
        to(at(f.i1, c));
        to(at(f.i1, c + k));
        arc_to(at(w - f.i1, c + k), out * (t - k));
        to(at(w - f.i1, c));
        to(at(w, c));
        fold(a, b);
        // The fold stops where the slits begin, as they cut the same line. With w = 100, i1 = 2
        // and l = 8 the slits cover 2 to 10 and 90 to 98, the fold 10 to 90.
        fold(at(f.i1 + l, c), at(w - f.i1 - l, c));
        if (l > 0) {
          net.slits.push_back({at(f.i1, c), at(f.i1 + l, c), 0});
          net.slits.push_back({at(w - f.i1 - l, c), at(w - f.i1, c), 0});
        }
        break;
      }
      case Flap::Notch: {
        const double rho = std::min(0.45 * w, f.notch);
        if (rho > 0) {
          to(at(w / 2 - rho, 0));
          // A sagitta of half the chord makes a semicircle, and the minus sign turns it into the
          // panel.
          arc_to(at(w / 2 + rho, 0), -out * rho);
        }
        break;
      }
    }
    to(b);
  }
};

// v is already in the net's units, so only the millimetre bounds are scaled.
double clamp_mm(double v, double lo_mm, double hi_mm) { return std::clamp(v, lo_mm * kMm, hi_mm * kMm); }

kv::Status positive(double v, const char* label) {
  // The negated test also refuses NaN, which fails the comparison.
  if (!(std::isfinite(v) && v > 0)) return kv::fail(std::string(label) + " must be greater than zero.");
  return {};
}

kv::Status refuse(bool bad, const char* sentence) {
  if (bad) return kv::fail(sentence);
  return {};
}

// ---- Cartons: four body panels side by side ----

struct Panel {
  double width = 0;
  Flap top, bottom;
};

// Tops are walked left to right and bottoms right to left, so the loop ends at the lower left
// corner, where the glue tab is added.
Net carton(const PackagingParams& p, const std::vector<Panel>& panels, double h) {
  Builder b;
  b.r = p.radius;
  // Running sums of the widths: 60, 20, 60, 20 give edges at 0, 60, 80, 140 and 160.
  std::vector<double> xs{0};
  for (const Panel& panel : panels) xs.push_back(xs.back() + panel.width);
  for (std::size_t i = 0; i < panels.size(); ++i) b.flap({xs[i], 0}, {xs[i + 1], 0}, {0, -1}, panels[i].top);
  // The test sees the index before the decrement, so panel 0 is still handled and a wrapped
  // unsigned value is never used.
  for (std::size_t i = panels.size(); i-- > 0;) b.flap({xs[i + 1], h}, {xs[i], h}, {0, 1}, panels[i].bottom);
  const double g = p.glueTab;
  if (g > 0) {
    // The tab's ends slope at 45 degrees until a quarter of the height limits them, which leaves
    // at least half the height at its outer edge.
    const double u = std::min(h / 4, g);
    b.to({0, h});
    b.to({-g, h - u});
    b.to({-g, u});
    b.fold({0, 0}, {0, h});
  }
  // The first and last positions are outer edges and are skipped; the left one is folded above
  // when there is a glue tab.
  for (std::size_t i = 1; i + 1 < xs.size(); ++i) b.fold({xs[i], 0}, {xs[i], h});
  return std::move(b.net);
}

Flap plain(double w, double d) { return {Flap::Plain, d, 0, std::min(0.3 * w, 0.3 * d), std::min(0.3 * w, 0.3 * d)}; }
Flap lid(double w, double c, double t, double thickness) {
  Flap f{Flap::Lid, c, t};
  // Steps the tuck in by the board thickness at both sides, but by no more than a tenth of the
  // width on a narrow flap.
  f.i1 = std::min(thickness, 0.1 * w);
  return f;
}
Flap notch(double rho) {
  Flap f{Flap::Notch};
  f.notch = rho;
  return f;
}

// Serves both the tuck end and the playing card box. A tuck or dust depth not above zero takes a
// default: for playing cards with W = 60 and H = 90 the tuck is min(25.2, 45) = 25.2.
kv::Result<Net> tuck_box(const PackagingParams& p, bool playing) {
  const double W = p.length, D = p.width, H = p.height;
  KV_CHECK(positive(W, "The width"));
  KV_CHECK(positive(D, "The depth"));
  KV_CHECK(positive(H, "The height"));
  const double T = p.tuck > 0 ? p.tuck : playing ? std::min(0.42 * W, H / 2) : std::min(H / 2, std::max(0.75 * D, 12 * kMm));
  // By default two facing dust flaps take at most 0.9 of the width together and don't overlap; a
  // given depth may go up to the full width.
  const double S = p.dust > 0 ? p.dust : std::min(0.85 * D, 0.45 * W);
  KV_CHECK(refuse(T >= H, "The tuck flap must be shallower than the box is tall."));
  KV_CHECK(refuse(S > W, "The dust flaps must be no deeper than the box is wide."));
  KV_CHECK(refuse(p.glueTab > W, "The glue tab must be narrower than the face panel."));
  const double c = D + p.thickness;
  Panel front{W, {}, {}}, side{D, plain(D, S), plain(D, S)}, back{W, {}, {}};
  if (playing) {
    if (p.notch) front.top = notch(std::min(H / 4, clamp_mm(0.17 * W, 5, 12)));
    back.top = Flap{Flap::RoundTuck, c, T};
    back.top.i1 = std::min(0.1 * W, p.thickness);
    back.top.cap = clamp_mm(0.1 * W, 4, 8);
    back.bottom = lid(W, c, std::min(H / 2, std::max(0.6 * T, 10 * kMm)), p.thickness);
  } else {
    // A notch goes on the edge facing a lid, so reversing the box swaps l and n between front and
    // back at the top only.
    const Flap n = p.notch ? notch(std::min(H / 4, clamp_mm(0.15 * W, 4, 10))) : Flap{};
    const Flap l = lid(W, c, T, p.thickness);
    if (p.reverse) {
      front.top = l, front.bottom = n, back.top = n, back.bottom = l;
    } else {
      front.top = front.bottom = n, back.top = back.bottom = l;
    }
  }
  // Opposite panels sit two apart in the row, so the back's lids close towards the front and the
  // dust flaps face each other.
  return carton(p, {front, side, back, side}, H);
}

kv::Result<Net> sleeve(const PackagingParams& p) {
  const double W = p.length, D = p.width, H = p.height;
  KV_CHECK(positive(W, "The width"));
  KV_CHECK(positive(D, "The depth"));
  KV_CHECK(positive(H, "The height"));
  KV_CHECK(refuse(p.glueTab > W, "The glue tab must be narrower than the face panel."));
  Panel front{W, {}, {}};
  // With notches at both ends, the H / 3 cap leaves at least a third of the height between them.
  if (p.notch) front.top = front.bottom = notch(std::min(H / 3, clamp_mm(0.12 * W, 4, 12)));
  return carton(p, {front, {D, {}, {}}, {W, {}, {}}, {D, {}, {}}}, H);
}

// ---- Trays: walls standing on the edges of a base polygon ----

struct Wall {
  // Heights at the first and second corner of the base edge. Where they differ the top slopes, and
  // run() gives it neither lid nor notch.
  double ha = 0, hb = 0;
  double notch = 0;
  bool tab_first = false, tab_last = false;
  std::vector<double> strip;  // side strip panel widths
  double strip_flap = 0, strip_tab = 0;
  bool has() const { return ha > 0 || hb > 0; }
};

Wall wall(double ha, double hb, double notch = 0, bool tabs = false) {
  Wall w;
  w.ha = ha, w.hb = hb, w.notch = notch, w.tab_first = w.tab_last = tabs;
  return w;
}

// The lid is the base mirrored over the top of the hinge wall; grow is added to its depth at the
// corners away from the hinge.
struct Lid {
  std::size_t hinge = 0;
  double grow = 0;
  std::vector<Flap> flaps;  // per base edge; Plain insets are caps (taken min with 0.45 L)
};

struct Tray {
  std::vector<Point> base;
  std::vector<Wall> walls;
  std::optional<Lid> lid;
};

Point centroid(const std::vector<Point>& pts) {
  Point c{0, 0};
  for (Point p : pts) c += p;
  return c / static_cast<double>(pts.size());
}

// The centre decides the side, so either winding works for a convex base. An edge without length
// gives a zero vector.
Point outward(Point a, Point b, Point centre) {
  const Point d = unit(b - a);
  if (d == Point{0, 0}) return d;
  Point n{-d.y, d.x};
  if (curve::dot(n, (a + b) / 2 - centre) < 0) n = -n;
  return n;
}

// Holds references to the parameters and the tray, so both must outlive it. run() moves the net
// out, so a builder serves one run.
struct TrayBuilder : Builder {
  const PackagingParams& p;
  const Tray& tray;
  double t = 0;  // board thickness where panels overlap
  std::size_t m = 0;
  Point centre;
  TrayBuilder(const PackagingParams& params, const Tray& tr) : p(params), tray(tr) {
    r = params.radius;
    // The half millimetre floor keeps a gap beside the tabs even when the thickness is zero.
    t = std::max(params.thickness, 0.5 * kMm);
    m = tr.base.size();
    centre = centroid(tr.base);
  }
  Point P(std::size_t k) const { return tray.base[k % m]; }
  Point dir(std::size_t k) const { return unit(P(k + 1) - P(k)); }
  Point normal(std::size_t k) const { return outward(P(k), P(k + 1), centre); }

  // The tab on the side edge at corner `at` of wall k (first end or last).
  void tab(std::size_t k, bool first) {
    const Wall& w = tray.walls[k];
    const std::size_t nb = first ? (k + m - 1) % m : (k + 1) % m;
    const Wall& other = tray.walls[nb];
    const Point at = first ? P(k) : P(k + 1), n = normal(k), e = first ? -dir(k) : dir(k);
    // Compares the two walls at their shared corner, where the tab is glued. A neighbour without a
    // wall counts as zero height and so gets no tab.
    const double h = first ? w.ha : w.hb;
    const double h2 = other.has() ? (first ? other.hb : other.ha) : 0.0;
    const Point n2 = normal(nb);
    const double cs = curve::dot(n, n2), sn = std::fabs(n.x * n2.y - n.y * n2.x);
    const double g = p.glueTab;
    if (!(g > 0) || sn < 1e-6) return;
    const double a = t / sn, hmin = std::min(h, h2);
    if (a >= hmin - 1e-9) return;
    // In the flat net the neighbour's side edge leaves the same corner along n2, and the tab's
    // lower edge keeps a distance t from it: height a at the wall, b at the tab's outer end. At a
    // right angle with t = 2 and g = 20 both are 2; with 45 degrees between the normals they are
    // about 2.8 and 22.8.
    const double b = std::max((g * cs + t) / sn, a);
    std::vector<std::pair<Point, double>> pts;
    if (b <= hmin) {
      pts = {{at + n * a, 0}, {at + n * b + e * g, r}, {at + n * hmin + e * g, r}, {at + n * hmin, 0}};
    } else {
      // The sloping edge reaches the top before the full tab depth, so the tab ends in a triangle.
      // Getting here means b > a, hence cs > 0, so the division never meets zero.
      pts = {{at + n * a, 0}, {at + n * hmin + e * ((hmin * sn - t) / cs), r}, {at + n * hmin, 0}};
    }
    // The points run up from the base, but at the last end the outline comes down the wall.
    if (!first) std::reverse(pts.begin(), pts.end());
    for (const auto& [q, rad] : pts) to(q, rad);
    fold(at + n * a, at + n * hmin);
  }

  // Lays the panels end to end from the wall's first corner, away from the wall, with their lower
  // edges in line with the base edge. The walk ends at the top of the far end, and run() then
  // draws the way back to the wall.
  void strip(std::size_t k) {
    const Wall& w = tray.walls[k];
    const Point pk = P(k), d = dir(k), n = normal(k);
    double c = 0;
    for (double width : w.strip) {
      const Point a = pk - d * c, b = pk - d * (c + width);
      if (w.strip_flap > 0) {
        const double inset = std::min(0.4 * width, w.strip_flap);
        flap(a, b, -n, {Flap::Plain, w.strip_flap, 0, inset, inset});
      }
      // This is the side nearer the wall, so the first fold joins wall and strip, and the far end
      // is folded only when it has a tab.
      fold(a, a + n * w.ha);
      c += width;
    }
    const Point s = pk - d * c;
    to(s);
    if (w.strip_tab > 0) {
      const double e = std::min(w.ha / 4, w.strip_tab);
      to(s - d * w.strip_tab + n * e);
      to(s - d * w.strip_tab + n * (w.ha - e));
      fold(s, s + n * w.ha);
    }
    to(s + n * w.ha);
  }

  void lid(std::size_t k) {
    const Lid& l = *tray.lid;
    const Point a = P(k), d = dir(k), n = normal(k);
    const double ha = tray.walls[k].ha;
    std::vector<Point> q(m);
    for (std::size_t i = 0; i < m; ++i) {
      const Point v = P(i) - a;
      const Point along = d * curve::dot(v, d);
      // Mirrors the corner over the hinge edge and lifts it by the wall height. On a 100 by 60
      // base with a wall of 30 and grow 2, corner (100, 60) lands at (100, -92).
      q[i] = a + along - (v - along) + n * ha;
      if (i != k && i != (k + 1) % m) q[i] += n * l.grow;
    }
    const Point lc = centroid(q);
    // From the hinge's first end backwards round to its other end.
    for (std::size_t s = 0; s + 1 < m; ++s) {
      // Mirroring reverses the winding, so going backwards keeps the outline turning the same way.
      // Adding m first keeps the unsigned subtraction from wrapping.
      const std::size_t i = (k + m - s) % m, j = (i + m - 1) % m;  // lid edge q[i] -> q[j] is base edge j
      const Point o = outward(q[i], q[j], lc);
      Flap f = l.flaps[j];
      const double len = curve::distance(q[i], q[j]);
      // The edge length is known only here. Two insets of at most 0.45 of it leave a tip of at
      // least a tenth.
      if (f.kind == Flap::Plain) f.start = std::min(f.start, 0.45 * len), f.end = std::min(f.end, 0.45 * len);
      if (f.kind == Flap::Lid) f.i1 = std::min(0.1 * len, p.thickness);
      flap(q[i], q[j], o, f);
    }
  }

  Net run() {
    for (std::size_t k = 0; k < m; ++k) {
      const Wall& w = tray.walls[k];
      to(P(k));
      // An edge without a wall adds only its first corner, and the outline runs straight on to the
      // next.
      if (!w.has()) continue;
      const Point d = dir(k), n = normal(k);
      fold(P(k), P(k + 1));
      if (!w.strip.empty()) strip(k);
      else if (w.tab_first) tab(k, true);
      to(P(k) + n * w.ha);
      // lid() lifts the whole lid by ha and the notch is centred at that height, so both need
      // equal ends.
      const bool level = std::fabs(w.ha - w.hb) <= 1e-9;
      if (tray.lid && tray.lid->hinge == k && level) {
        lid(k);
        fold(P(k) + n * w.ha, P(k + 1) + n * w.hb);
      } else if (w.notch > 0 && level) {
        const double len = curve::distance(P(k), P(k + 1));
        // The last cap keeps the notch from reaching the base fold.
        const double rho = std::min({w.notch, 0.45 * len, 0.9 * w.ha});
        const Point mid = (P(k) + P(k + 1)) / 2 + n * w.ha;
        to(mid - d * rho);
        // Into the wall, towards -n.
        arc_to(mid + d * rho, (curve::dot(-n, left_of(d)) >= 0 ? 1 : -1) * rho);
      }
      to(P(k + 1) + n * w.hb);
      if (w.tab_last) tab(k, false);
      to(P(k + 1));
    }
    return std::move(net);
  }
};

double tray_notch(const PackagingParams& p, double front) {
  return p.notch ? std::min(0.6 * front, clamp_mm(0.1 * p.length, 5, 12)) : 0.0;
}

// Edge 0 is the back, 2 the front, and 1 and 3 the sides that slope from H to F. Only the sides
// have tabs, at both ends, which gives each corner exactly one.
Tray box_tray(double W, double D, double H, double F, double notch_radius) {
  Tray t;
  t.base = {{0, 0}, {W, 0}, {W, D}, {0, D}};
  t.walls = {wall(H, H), wall(H, F, 0, true), wall(F, F, notch_radius), wall(F, H, 0, true)};
  return t;
}

kv::Status tray_body(const PackagingParams& p) {
  KV_CHECK(positive(p.length, "The length"));
  KV_CHECK(positive(p.width, "The width"));
  return positive(p.height, "The height");
}

// A front height not above zero means the front is as tall as the other walls.
double front_wall(const PackagingParams& p) { return p.frontHeight > 0 ? p.frontHeight : p.height; }

kv::Status tray_refusals(const PackagingParams& p) {
  KV_CHECK(refuse(front_wall(p) > p.height, "The front wall cannot be taller than the other walls."));
  return refuse(p.glueTab > p.height, "The glue tab must be no deeper than the walls are tall.");
}

kv::Result<std::vector<NetPiece>> tray(const PackagingParams& p) {
  KV_CHECK(tray_body(p));
  KV_CHECK(tray_refusals(p));
  const double F = front_wall(p);
  const Tray t = box_tray(p.length, p.width, p.height, F, tray_notch(p, F));
  return std::vector<NetPiece>{{"Tray", TrayBuilder(p, t).run()}};
}

kv::Result<std::vector<NetPiece>> lid_and_base(const PackagingParams& p) {
  KV_CHECK(tray_body(p));
  KV_CHECK(positive(p.lidHeight, "The lid height"));
  KV_CHECK(tray_refusals(p));
  KV_CHECK(refuse(p.glueTab > p.lidHeight, "The glue tab must be no deeper than the lid is tall."));
  // Thickness and clearance count twice because the lid passes outside two opposite walls. With 2
  // and 1, a length of 100 becomes 106.
  const double F = front_wall(p), grow = 2 * (p.thickness + p.clearance), L = p.lidHeight;
  const Tray base = box_tray(p.length, p.width, p.height, F, 0);
  const Tray lid = box_tray(p.length + grow, p.width + grow, L, L, p.notch ? std::min(0.6 * L, clamp_mm(0.1 * p.length, 5, 12)) : 0);
  return std::vector<NetPiece>{{"Base", TrayBuilder(p, base).run()}, {"Lid", TrayBuilder(p, lid).run()}};
}

kv::Result<std::vector<NetPiece>> hinged(const PackagingParams& p) {
  KV_CHECK(tray_body(p));
  KV_CHECK(positive(p.lidHeight, "The lid height"));
  KV_CHECK(tray_refusals(p));
  const double L = p.lidHeight, H = p.height;
  // The default is capped at 0.8 of the height, so only a given tuck can fail the next check.
  const double T = p.tuck > 0 ? p.tuck : std::min(std::max(0.6 * L, 10 * kMm), 0.8 * H);
  KV_CHECK(refuse(T >= H, "The tuck flap must be shallower than the box is tall."));
  const double F = front_wall(p);
  Tray t = box_tray(p.length, p.width, H, F, tray_notch(p, F));
  const Flap side{Flap::Plain, L, 0, 0.6 * L, 0.6 * L};
  // Flaps are listed by base edge: none at the hinge, plain ones at the sides, and a closing panel
  // with its tuck at the front.
  t.lid = Lid{0, p.thickness + p.clearance, {Flap{}, side, Flap{Flap::Lid, L, T}, side}};
  return std::vector<NetPiece>{{"Hinged box", TrayBuilder(p, t).run()}};
}

kv::Result<std::vector<NetPiece>> wedge(const PackagingParams& p) {
  const double R = p.length, H = p.height;
  KV_CHECK(positive(R, "The radius"));
  KV_CHECK(positive(H, "The height"));
  KV_CHECK(refuse(!(p.angleDeg >= 5 && p.angleDeg <= 170), "The angle must be between 5 and 170 degrees."));
  KV_CHECK(refuse(p.glueTab > H, "The glue tab must be no deeper than the walls are tall."));
  const double T = p.tuck > 0 ? p.tuck : std::max(0.8 * H, 8 * kMm);
  // At least one facet is needed because base[2] is read below; a count that isn't finite becomes
  // 1.
  const auto n = static_cast<std::size_t>(std::clamp(std::isfinite(p.facets) ? std::round(p.facets) : 1.0, 1.0, 48.0));
  Tray t;
  t.base.push_back({0, 0});
  // Adds n + 1 arc points after the apex, so edge 0 is the first radius, 1 to n are the facets and
  // n + 1 the second radius. At 90 degrees with 3 facets they lie at 0, 30, 60 and 90 degrees.
  for (std::size_t i = 0; i <= n; ++i) {
    const double th = static_cast<double>(i) * p.angleDeg / static_cast<double>(n) * trig::pi / 180;
    t.base.push_back({R * trig::cos(th), R * trig::sin(th)});
  }
  const double chord = curve::distance(t.base[1], t.base[2]);
  t.walls.assign(n + 2, Wall{});
  t.walls[0] = wall(H, H);
  Wall& back = t.walls[n + 1];
  back = wall(H, H);
  back.tab_last = true;
  // The facet edges have no walls of their own: this strip wraps round the arc instead. Equal
  // angle steps make equal facets, so one chord fits all its panels.
  back.strip.assign(n, chord);
  back.strip_flap = back.strip_tab = p.glueTab;
  Lid lid{0, 0, std::vector<Flap>(n + 2)};
  const double x = std::min(0.45 * chord, T);
  for (std::size_t i = 1; i <= n; ++i) lid.flaps[i] = Flap{Flap::Plain, x, 0, x, x};
  // The second radius runs from the arc to the apex; on the lid it is walked the other way.
  lid.flaps[n + 1] = Flap{Flap::Plain, T, 0, T, std::min(0.2 * R, 0.3 * T)};
  t.lid = lid;
  return std::vector<NetPiece>{{"Wedge box", TrayBuilder(p, t).run()}};
}

// ---- Pillow and envelope ----

kv::Result<std::vector<NetPiece>> pillow(const PackagingParams& p) {
  const double W = p.length, H = p.height, c = p.curve, g = p.glueTab;
  KV_CHECK(positive(W, "The width"));
  KV_CHECK(positive(H, "The height"));
  KV_CHECK(positive(c, "The end curve"));
  // The folds at both ends of a panel reach c inwards, so they would meet if 2 * c reached H.
  KV_CHECK(refuse(c >= H / 2, "The end curve must be less than half the height."));
  KV_CHECK(refuse(c > W / 2, "The end curve must be no more than half the width."));
  KV_CHECK(refuse(g > W, "The glue tab must be narrower than a panel."));
  Builder b;
  b.r = p.radius;
  // Travel along +x the left is up: the top ends bulge out with +c, the bottom ones (along -x) too.
  b.to({0, 0});
  b.arc_to({W, 0}, c);
  b.arc_to({2 * W, 0}, c);
  b.to({2 * W, H});
  b.arc_to({W, H}, c);
  b.arc_to({0, H}, c);
  if (g > 0) {
    const double u = std::min(g, H / 4);
    b.to({-g, H - u});
    b.to({-g, u});
    b.fold({0, 0}, {0, H});
  }
  b.fold({W, 0}, {W, H});
  for (double x0 : {0.0, W}) {
    // The fold bends the opposite way from the cut edge over the same chord, so the two enclose a
    // lens 2 * c deep in the middle.
    b.fold({x0, 0}, {x0 + W, 0}, -c);
    b.fold({x0 + W, H}, {x0, H}, -c);
  }
  return std::vector<NetPiece>{{"Pillow box", std::move(b.net)}};
}

kv::Result<std::vector<NetPiece>> envelope(const PackagingParams& p) {
  const double W = p.length, H = p.height;
  KV_CHECK(positive(W, "The width"));
  KV_CHECK(positive(H, "The height"));
  // Here dust, tuck and lidHeight give the depths of the side, seal and bottom flaps.
  const double S = p.dust > 0 ? p.dust : 0.3 * std::min(W, H);
  const double F = p.tuck > 0 ? p.tuck
                   : p.sealFlap == SealFlap::Pointed ? 0.5 * H
                   : p.sealFlap == SealFlap::Rounded ? std::min(0.45 * H, 0.5 * W)
                                                     : 0.4 * H;
  // The default aims to overlap the seal flap by a tenth of the height. With H = 100 and a seal
  // flap of 50, B = max(55, 60) = 60.
  const double B = p.lidHeight > 0 ? p.lidHeight : std::min(std::max(0.55 * H, 1.1 * H - F), 0.85 * H);
  KV_CHECK(refuse(F > H, "The seal flap must be no deeper than the envelope is tall."));
  KV_CHECK(refuse(B >= H, "The bottom flap must be shallower than the envelope is tall."));
  KV_CHECK(refuse(S > W / 2, "The side flaps must be no deeper than half the envelope's width."));
  Builder b;
  const double r = p.radius;
  b.to({0, 0});
  if (p.sealFlap == SealFlap::Pointed) {
    b.to({W / 2, -F}, r);
  } else if (p.sealFlap == SealFlap::Rounded) {
    // An arc higher than W / 2 would bulge past the sides, so a deeper flap gets straight sides of
    // F - f before the semicircle.
    const double f = std::min(F, W / 2);
    b.to({0, -(F - f)});
    b.arc_to({W, -(F - f)}, f);
  } else {
    const double e = std::min(0.15 * W, 0.35 * F);
    b.to({e, -F}, r);
    b.to({W - e, -F}, r);
  }
  b.to({W, 0});
  // Side flaps keep at least half the height at their outer edge. As S is at most W / 2, bb stays
  // within 0.35 of the width and the bottom corners can't cross.
  const double a = std::min(0.6 * S, 0.25 * H), bb = std::min(0.7 * S, B);
  b.to({W + S, a}, r);
  b.to({W + S, H - a}, r);
  b.to({W, H});
  b.to({W - bb, H + B}, r);
  b.to({bb, H + B}, r);
  b.to({0, H});
  b.to({-S, H - a}, r);
  b.to({-S, a}, r);
  b.fold({0, 0}, {W, 0});
  b.fold({W, 0}, {W, H});
  b.fold({W, H}, {0, H});
  b.fold({0, H}, {0, 0});
  return std::vector<NetPiece>{{"Envelope", std::move(b.net)}};
}

kv::Status common(const PackagingParams& p) {
  // Unlike the sizes tested with positive(), these may be zero.
  const std::pair<double, const char*> fields[] = {{p.glueTab, "The glue tab"},
                                                   {p.thickness, "The material thickness"},
                                                   {p.radius, "The corner radius"},
                                                   {p.clearance, "The clearance"}};
  for (const auto& [v, label] : fields)
    if (!(std::isfinite(v) && v >= 0)) return kv::fail(std::string(label) + " cannot be negative.");
  return {};
}

kv::Result<std::vector<NetPiece>> one(kv::Result<Net> net, const char* name) {
  if (!net.ok()) return std::move(net).error();
  return std::vector<NetPiece>{{name, std::move(net).value()}};
}

// ---- Turning a net into paths ----

struct Corner {
  // The outline arrives at entry and leaves from exit, with c1 and c2 as handles of the cubic
  // between. At a sharp corner the four coincide.
  Point entry, exit, c1, c2;
  bool round = false;
};

Corner corner(Point A, Point V, Point B, double rho) {
  Corner c{V, V, V, V, false};
  if (curve::distance(A, V) < 1e-9 || curve::distance(B, V) < 1e-9 || !(rho > 0)) return c;
  const Point a = unit(A - V), b = unit(B - V);
  const double theta = acos_clamped(curve::dot(a, b));
  // An angle near zero would need a huge tangent length and one near pi has nothing to round, so
  // both stay sharp.
  if (theta < 0.001 || trig::pi - theta < 0.001) return c;
  const double tn = tan_of(theta / 2);
  double d = rho / tn, radius = rho;
  const double cap = std::min(curve::distance(A, V), curve::distance(B, V)) / 2;
  // Taking at most half the shorter edge keeps neighbouring corners from overlapping, and the
  // radius shrinks to match. At a right angle with rho = 10 and a shorter edge of 12, both d and
  // the radius become 6.
  if (d > cap) d = cap, radius = d * tn;
  // The handle length with which one cubic closely follows a circular arc, about 0.552 of the
  // radius at a right angle.
  const double h = 4.0 / 3.0 * tan_of((trig::pi - theta) / 4) * radius;
  c.entry = V + a * d, c.exit = V + b * d;
  c.c1 = c.entry - a * h, c.c2 = c.exit - b * h;
  c.round = true;
  return c;
}

}  // namespace

model::VectorPath cut_path(const Net& net) {
  std::vector<NetVertex> pts;
  for (const NetVertex& v : net.outline) {
    if (!pts.empty() && curve::distance(pts.back().p, v.p) < kMergeOutline) {
      // The first copy stays because its sagitta describes the real way to this spot; the larger
      // radius wins.
      pts.back().radius = std::max(pts.back().radius, v.radius);
      continue;
    }
    pts.push_back(v);
  }
  if (pts.size() > 1 && curve::distance(pts.back().p, pts.front().p) < kMergeOutline) {
    // Dropping the last copy makes the way into it the way into the first vertex, so its curve has
    // to move there.
    if (std::fabs(pts.back().sagitta) >= kStraight) pts.front().sagitta = pts.back().sagitta;
    pts.pop_back();
  }
  curve::BezPath bez;
  const std::size_t n = pts.size();
  if (n >= 2) {
    std::vector<Corner> corners(n);
    for (std::size_t i = 0; i < n; ++i) {
      const NetVertex& v = pts[i];
      const NetVertex& next = pts[(i + 1) % n];
      // A corner beside an arc stays sharp, so the arc meets its ends.
      const bool beside_arc = std::fabs(v.sagitta) >= kStraight || std::fabs(next.sagitta) >= kStraight;
      corners[i] = beside_arc ? Corner{v.p, v.p, v.p, v.p, false}
                              : corner(pts[(i + n - 1) % n].p, v.p, next.p, v.radius);
    }
    // Starting at corner 0's exit lets the last pass, where s % n is 0, draw that corner and end
    // where the path began.
    bez.els.push_back(curve::PathEl::move(corners[0].exit));
    for (std::size_t s = 1; s <= n; ++s) {
      const std::size_t i = s % n;
      append_way(bez, corners[s - 1].exit, corners[i].entry, pts[i].sagitta);
      if (corners[i].round) bez.els.push_back(curve::PathEl::cubic(corners[i].c1, corners[i].c2, corners[i].exit));
    }
    bez.els.push_back(curve::PathEl::close());
  }
  model::VectorPath out = path::from_bezpath(bez);
  const model::VectorPath slits = line_path(net.slits);
  out.subpaths.insert(out.subpaths.end(), slits.subpaths.begin(), slits.subpaths.end());
  return out;
}

model::VectorPath line_path(const std::vector<NetLine>& lines) {
  curve::BezPath bez;
  for (const NetLine& l : lines) {
    if (curve::distance(l.a, l.b) < kMinFold) continue;
    bez.els.push_back(curve::PathEl::move(l.a));
    append_way(bez, l.a, l.b, l.sagitta);
  }
  return path::from_bezpath(bez);
}

double line_length(const NetLine& l) {
  if (std::fabs(l.sagitta) < kStraight) return curve::distance(l.a, l.b);
  const Circle c = circle_of(l.a, l.b, l.sagitta);
  return c.r * std::fabs(c.sweep);
}

NetLine line_part(const NetLine& l, double s0, double s1) {
  const double len = line_length(l);
  const double t0 = len > 0 ? s0 / len : 0, t1 = len > 0 ? s1 / len : 0;
  if (std::fabs(l.sagitta) < kStraight) return {l.a + (l.b - l.a) * t0, l.a + (l.b - l.a) * t1, 0};
  const Circle c = circle_of(l.a, l.b, l.sagitta);
  auto at = [&](double t) {
    const double ang = c.start + c.sweep * t;
    return c.centre + Point{trig::cos(ang), trig::sin(ang)} * c.r;
  };
  const double part = std::fabs(c.sweep) * (t1 - t0);
  // The part lies on the same circle, so its sagitta follows from the radius and half its angle.
  // Half of a line with chord 8 and sagitta 2 has r = 5 and turns about 53 degrees, giving about
  // 0.53. The sign is the whole line's, so s0 must not exceed s1.
  return {at(t0), at(t1), (l.sagitta > 0 ? 1 : -1) * c.r * (1 - trig::cos(part / 2))};
}

kv::Result<std::vector<NetPiece>> build(const PackagingParams& p) {
  // Comes first because the templates compute with these shared fields without testing them for
  // NaN or a negative value.
  KV_CHECK(common(p));
  switch (p.kind) {
    case PackagingKind::TuckEnd: return one(tuck_box(p, false), "Tuck box");
    case PackagingKind::PlayingCard: return one(tuck_box(p, true), "Playing card box");
    case PackagingKind::Sleeve: return one(sleeve(p), "Sleeve");
    case PackagingKind::Tray: return tray(p);
    case PackagingKind::LidAndBase: return lid_and_base(p);
    case PackagingKind::HingedLid: return hinged(p);
    case PackagingKind::Wedge: return wedge(p);
    case PackagingKind::Pillow: return pillow(p);
    case PackagingKind::Envelope: return envelope(p);
  }
  return kv::fail("Unknown template.");
}

}  // namespace cutting::nets
