#include "dxf_spline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace imports {
namespace {

constexpr int kMaxDegree = 25;
constexpr int kSamplesPerSpan = 16;

struct H {
  double x = 0, y = 0, w = 1;  // homogeneous: (w·x, w·y, w)
};

H lerp(const H& a, const H& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t}; }

bool usable_knots(const std::vector<double>& u, std::size_t controls, int p) {
  if (u.size() != controls + static_cast<std::size_t>(p) + 1) return false;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (!std::isfinite(u[i])) return false;
    if (i > 0 && u[i] < u[i - 1]) return false;
  }
  return u[static_cast<std::size_t>(p)] < u[controls];
}

// Clamped and uniform, for splines whose own knots do not fit.
std::vector<double> clamped_knots(std::size_t controls, int p) {
  std::vector<double> u;
  const std::size_t spans = controls - static_cast<std::size_t>(p);
  for (int i = 0; i <= p; ++i) u.push_back(0);
  for (std::size_t i = 1; i < spans; ++i) u.push_back(static_cast<double>(i));
  for (int i = 0; i <= p; ++i) u.push_back(static_cast<double>(spans));
  return u;
}

class Spans {
 public:
  Spans(const std::vector<H>& pts, std::vector<double> knots, int degree)
      : p_(degree), u_(std::move(knots)), pts_(pts) {}

  // The blossom of span k at the arguments t[0..p-1]: the Bézier control
  // points of the span are its values at (a..a, b..b).
  H blossom(std::size_t k, const std::vector<double>& t) const {
    std::array<H, kMaxDegree + 1> d;
    for (int j = 0; j <= p_; ++j) d[static_cast<std::size_t>(j)] = pts_[k - static_cast<std::size_t>(p_) + static_cast<std::size_t>(j)];
    for (int r = 1; r <= p_; ++r)
      for (int j = p_; j >= r; --j) {
        const std::size_t i = k - static_cast<std::size_t>(p_) + static_cast<std::size_t>(j);
        const double denom = u_[i + static_cast<std::size_t>(p_ + 1 - r)] - u_[i];
        const double alpha = denom > 0 ? (t[static_cast<std::size_t>(r - 1)] - u_[i]) / denom : 0.0;
        d[static_cast<std::size_t>(j)] = lerp(d[static_cast<std::size_t>(j - 1)], d[static_cast<std::size_t>(j)], alpha);
      }
    return d[static_cast<std::size_t>(p_)];
  }

  // Each span of positive length: its index and its parameter interval.
  template <typename F>
  void each(F&& f) const {
    const std::size_t n = pts_.size() - 1;
    for (std::size_t k = static_cast<std::size_t>(p_); k <= n; ++k)
      if (u_[k] < u_[k + 1]) f(k, u_[k], u_[k + 1]);
  }

  // The Bézier control points of span k.
  std::vector<H> bezier(std::size_t k, double a, double b) const {
    std::vector<H> out;
    for (int m = 0; m <= p_; ++m) {
      std::vector<double> t(static_cast<std::size_t>(p_), a);
      std::fill(t.end() - m, t.end(), b);
      out.push_back(blossom(k, t));
    }
    return out;
  }

  H at(std::size_t k, double t) const { return blossom(k, std::vector<double>(static_cast<std::size_t>(p_), t)); }

 private:
  int p_;
  std::vector<double> u_;
  const std::vector<H>& pts_;
};

std::pair<double, double> point(const H& h) { return {h.x / h.w, h.y / h.w}; }

using P = std::pair<double, double>;

P operator+(P a, P b) { return {a.first + b.first, a.second + b.second}; }
P operator-(P a, P b) { return {a.first - b.first, a.second - b.second}; }
P operator*(double k, P a) { return {k * a.first, k * a.second}; }

std::optional<P> unit(const std::optional<P>& v) {
  if (!v) return std::nullopt;
  const double len = std::hypot(v->first, v->second);
  if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
  return P{v->first / len, v->second / len};
}

// The cubic basis functions that do not vanish at u in span i.
std::array<double, 4> cubic_basis(const std::vector<double>& u, std::size_t i, double t) {
  std::array<double, 4> n{1, 0, 0, 0}, left{}, right{};
  for (std::size_t j = 1; j <= 3; ++j) {
    left[j] = t - u[i + 1 - j];
    right[j] = u[i + j] - t;
    double saved = 0;
    for (std::size_t r = 0; r < j; ++r) {
      const double temp = n[r] / (right[r + 1] + left[j - r]);
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
  }
  return n;
}

double cross(P a, P b) { return a.first * b.second - a.second * b.first; }

// The direction of the curve at the first (or last) of three or more points,
// by the five-point rule: the chords beyond the end extrapolated, and the
// two chords at the end weighted by how sharply their neighbours turn.
P end_direction(const std::vector<P>& q, bool start) {
  const std::size_t n = q.size() - 1;
  // The two chords nearest the end, the end's own first; at the last point
  // they keep their forward direction, so v is the way the curve runs there.
  const P q1 = start ? q[1] - q[0] : q[n] - q[n - 1];
  const P q2 = start ? q[2] - q[1] : q[n - 1] - q[n - 2];
  const P q0 = 2.0 * q1 - q2, qm = 2.0 * q0 - q1;
  const double a = std::fabs(cross(qm, q0)), b = std::fabs(cross(q1, q2));
  const double alpha = a + b > 0 ? a / (a + b) : 0.5;
  const P v = (1 - alpha) * q0 + alpha * q1;
  return unit(v).value_or(unit(q1).value_or(P{1, 0}));
}

// x from lower[k]·x[k−1] + diag[k]·x[k] + upper[k]·x[k+1] = rhs[k] (lower[0]
// and upper[m−1] unused); none when a pivot vanishes.
std::optional<std::vector<P>> solve_tridiagonal(const std::vector<double>& lower, std::vector<double> diag,
                                                const std::vector<double>& upper, std::vector<P> rhs) {
  const std::size_t m = diag.size();
  for (std::size_t k = 1; k < m; ++k) {
    if (!(std::fabs(diag[k - 1]) > 1e-300)) return std::nullopt;
    const double w = lower[k] / diag[k - 1];
    diag[k] -= w * upper[k - 1];
    rhs[k] = rhs[k] - w * rhs[k - 1];
  }
  if (m == 0 || !(std::fabs(diag[m - 1]) > 1e-300)) return std::nullopt;
  std::vector<P> x(m);
  x[m - 1] = (1 / diag[m - 1]) * rhs[m - 1];
  for (std::size_t k = m - 1; k-- > 0;) x[k] = (1 / diag[k]) * (rhs[k] - upper[k] * x[k + 1]);
  return x;
}

// The same with the rows wrapping round: lower[0] multiplies x[m−1] and
// upper[m−1] x[0] (Sherman–Morrison over the plain solve).
std::optional<std::vector<P>> solve_cyclic(const std::vector<double>& lower, const std::vector<double>& diag,
                                           const std::vector<double>& upper, const std::vector<P>& rhs) {
  const std::size_t m = diag.size();
  const double gamma = -diag[0];
  if (m < 3 || gamma == 0) return std::nullopt;
  std::vector<double> d = diag;
  d[0] -= gamma;
  d[m - 1] -= lower[0] * upper[m - 1] / gamma;
  auto x = solve_tridiagonal(lower, d, upper, rhs);
  std::vector<P> unit_rhs(m, P{0, 0});
  unit_rhs[0] = {gamma, gamma};
  unit_rhs[m - 1] = {upper[m - 1], upper[m - 1]};
  auto z = solve_tridiagonal(lower, d, upper, unit_rhs);
  if (!x || !z) return std::nullopt;
  // Both coordinates share the matrix; z's are equal.
  const double z0 = (*z)[0].first, zl = (*z)[m - 1].first;
  const double denom = 1 + z0 + lower[0] * zl / gamma;
  if (!(std::fabs(denom) > 1e-300)) return std::nullopt;
  const P fact = (1 / denom) * ((*x)[0] + (lower[0] / gamma) * (*x)[m - 1]);
  for (std::size_t k = 0; k < m; ++k)
    (*x)[k] = (*x)[k] - P{fact.first * (*z)[k].first, fact.second * (*z)[k].second};
  return x;
}

// The closed C2 cubic through a loop of three or more distinct points (the
// first not repeated at the end), parameterized by chord length round the
// loop: a periodic B-spline, written out over one period from the first point.
std::optional<DxfSpline> periodic_through(const std::vector<P>& q) {
  const std::size_t n = q.size();
  std::vector<double> ub(n + 1, 0.0);
  for (std::size_t k = 1; k <= n; ++k) ub[k] = ub[k - 1] + std::hypot(q[k % n].first - q[k - 1].first, q[k % n].second - q[k - 1].second);
  const double total = ub[n];
  if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
  for (double& u : ub) u /= total;
  ub[n] = 1;
  // t_j = ū_(j mod n) + the turns j makes round the loop.
  auto t = [&](std::ptrdiff_t j) {
    const auto sn = static_cast<std::ptrdiff_t>(n);
    const std::ptrdiff_t turns = j >= 0 ? j / sn : -((-j + sn - 1) / sn);
    return ub[static_cast<std::size_t>(j - turns * sn)] + static_cast<double>(turns);
  };
  // At t_k the curve is α·P(k−3) + β·P(k−2) + γ·P(k−1); with R_k = P(k−2)
  // each row is cyclic tridiagonal in R.
  std::vector<double> lower(n), diag(n), upper(n);
  std::vector<P> rhs(q);
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double> local;
    for (std::ptrdiff_t j = -3; j <= 3; ++j) local.push_back(t(static_cast<std::ptrdiff_t>(k) + j));
    const auto nb = cubic_basis(local, 3, local[3]);
    lower[k] = nb[0];
    diag[k] = nb[1];
    upper[k] = nb[2];
  }
  auto r = solve_cyclic(lower, diag, upper, rhs);
  if (!r) return std::nullopt;
  DxfSpline out;
  out.degree = 3;
  out.closed = true;
  // Control points P(−3) .. P(n−1) over the knots t_−3 .. t_(n+3): the
  // curve from t_0 = 0 to t_n = 1, one turn from the first point.
  for (std::ptrdiff_t j = -3; j < static_cast<std::ptrdiff_t>(n); ++j) {
    const auto sn = static_cast<std::ptrdiff_t>(n);
    out.controls.push_back((*r)[static_cast<std::size_t>(((j + 2) % sn + sn) % sn)]);
  }
  for (std::ptrdiff_t j = -3; j <= static_cast<std::ptrdiff_t>(n) + 3; ++j) out.knots.push_back(t(j));
  for (const P& p : out.controls)
    if (!std::isfinite(p.first) || !std::isfinite(p.second)) return std::nullopt;
  return out;
}

// The C2 cubic B-spline through the fit points, parameterized by chord
// length, with the end derivatives the file's tangents give or, without
// them, the five-point rule's, each scaled to the whole chord length; a
// closed spline without tangents runs smoothly round its loop.
std::optional<DxfSpline> through_fit_points(const DxfSpline& s) {
  std::vector<P> q;
  for (const P& p : s.fit)
    if (q.empty() || p != q.back()) q.push_back(p);
  if (s.closed && !s.start_tangent && !s.end_tangent) {
    std::vector<P> loop = q;
    if (loop.size() >= 2 && loop.back() == loop.front()) loop.pop_back();
    if (loop.size() >= 3) return periodic_through(loop);
  }
  if (s.closed && q.size() >= 3 && q.back() != q.front()) q.push_back(q.front());
  if (q.size() < 2) return std::nullopt;
  const std::size_t n = q.size() - 1;
  std::vector<double> ub(n + 1, 0.0);
  for (std::size_t k = 1; k <= n; ++k) ub[k] = ub[k - 1] + std::hypot(q[k].first - q[k - 1].first, q[k].second - q[k - 1].second);
  const double total = ub[n];
  if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
  for (double& u : ub) u /= total;
  ub[n] = 1;

  std::optional<P> d0, dn;
  if (auto t = unit(s.start_tangent)) d0 = total * *t;
  if (auto t = unit(s.end_tangent)) dn = total * *t;
  if (n == 1) {
    if (!d0) d0 = q[1] - q[0];
    if (!dn) dn = q[1] - q[0];
  } else {
    if (!d0) d0 = total * end_direction(q, true);
    if (!dn) dn = total * end_direction(q, false);
  }

  DxfSpline out;
  out.degree = 3;
  out.closed = s.closed;
  out.knots = {0, 0, 0, 0};
  for (std::size_t k = 1; k < n; ++k) out.knots.push_back(ub[k]);
  out.knots.insert(out.knots.end(), {1, 1, 1, 1});
  std::vector<P> c(n + 3);
  c[0] = q[0];
  c[1] = q[0] + (ub[1] / 3) * *d0;
  c[n + 1] = q[n] - ((1 - ub[n - 1]) / 3) * *dn;
  c[n + 2] = q[n];
  if (n >= 2) {
    // Row k (1 ≤ k < n): the curve at ū_k is Q_k, a sum over control points
    // k, k+1 and k+2, of which 2..n are unknown: a tridiagonal system.
    const std::size_t m = n - 1;
    std::vector<double> lower(m), diag(m), upper(m);
    std::vector<P> rhs(m);
    for (std::size_t k = 1; k < n; ++k) {
      const auto nb = cubic_basis(out.knots, k + 3, ub[k]);
      lower[k - 1] = nb[0];
      diag[k - 1] = nb[1];
      upper[k - 1] = nb[2];
      rhs[k - 1] = q[k];
    }
    rhs[0] = rhs[0] - lower[0] * c[1];
    rhs[m - 1] = rhs[m - 1] - upper[m - 1] * c[n + 1];
    auto inner = solve_tridiagonal(lower, diag, upper, rhs);
    if (!inner) return std::nullopt;
    std::copy(inner->begin(), inner->end(), c.begin() + 2);
  }
  for (const P& p : c)
    if (!std::isfinite(p.first) || !std::isfinite(p.second)) return std::nullopt;
  out.controls = std::move(c);
  return out;
}

}  // namespace

std::optional<DxfShape> spline_shape(const DxfSpline& s) {
  DxfShape shape;
  shape.closed = s.closed;
  shape.entity = "SPLINE";
  const int p = s.degree;
  const std::size_t n = s.controls.size();
  if (n < 2 && s.fit.size() >= 2)
    if (auto through = through_fit_points(s)) return spline_shape(*through);
  if (n == 0 || p < 1 || p > kMaxDegree || n < static_cast<std::size_t>(p) + 1) {
    // Nothing to build a curve from: the points as they are.
    shape.points = n >= 2 ? s.controls : s.fit;
    if (shape.points.size() < 2) return std::nullopt;
    return shape;
  }
  // Equal weights draw the same curve as none.
  bool rational = false;
  if (s.weights.size() == n)
    for (double w : s.weights)
      if (!(std::fabs(w - s.weights[0]) <= 1e-12 * std::fabs(s.weights[0]))) rational = true;
  std::vector<H> pts;
  for (std::size_t i = 0; i < n; ++i) {
    double w = rational ? s.weights[i] : 1.0;
    if (!(w > 0) || !std::isfinite(w)) w = 1.0;
    pts.push_back({s.controls[i].first * w, s.controls[i].second * w, w});
  }
  const Spans spans(pts, usable_knots(s.knots, n, p) ? s.knots : clamped_knots(n, p), p);
  bool first = true;
  spans.each([&](std::size_t k, double a, double b) {
    if (rational || p > 3) {
      if (first) shape.points.push_back(point(spans.at(k, a)));
      for (int i = 1; i <= kSamplesPerSpan; ++i) shape.points.push_back(point(spans.at(k, a + (b - a) * i / kSamplesPerSpan)));
      first = false;
      return;
    }
    const std::vector<H> bz = spans.bezier(k, a, b);
    if (first) shape.points.push_back(point(bz.front()));
    first = false;
    shape.points.push_back(point(bz.back()));
    if (p == 1) return;
    std::pair<double, double> c1, c2;
    if (p == 2) {
      const auto [x0, y0] = point(bz[0]);
      const auto [x1, y1] = point(bz[1]);
      const auto [x2, y2] = point(bz[2]);
      c1 = {x0 + 2.0 / 3 * (x1 - x0), y0 + 2.0 / 3 * (y1 - y0)};
      c2 = {x2 + 2.0 / 3 * (x1 - x2), y2 + 2.0 / 3 * (y1 - y2)};
    } else {
      c1 = point(bz[1]);
      c2 = point(bz[2]);
    }
    shape.controls.push_back({c1, c2});
  });
  // Straight segments once any span was sampled or built from lines.
  if (!shape.controls.empty() && shape.controls.size() + 1 != shape.points.size()) shape.controls.clear();
  if (shape.points.size() < 2) return std::nullopt;
  return shape;
}

}  // namespace imports
