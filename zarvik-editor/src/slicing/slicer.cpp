/*
 * Turns a triangle mesh into a line drawing of plane cuts and an outline. load_mesh centres and
 * scales the vertices, builds the edge tables and finds out whether the surface is closed; render
 * only reads that state, so one load serves many renders. In render the vertices are turned to the
 * up axis and projected, the triangles sorted by facing and, if asked, drawn into a depth buffer.
 * Cuts and outline edges then become segments, which are chained, tested for visibility and
 * smoothed into paths.
 */
#include "zarvik-editor/slicing/slicer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "slicer_parts.h"
#include "zarvik-core/geom/fit.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/simplify.h"

namespace slicing {
namespace parts {

// Azimuth turns from +x toward +y and elevation lifts toward +z, so azimuth 90 with elevation 0
// gives (0, 1, 0) up to rounding.
Vec3 direction(double azimuth_deg, double elevation_deg) {
  const double a = azimuth_deg * std::numbers::pi / 180, e = elevation_deg * std::numbers::pi / 180;
  return {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
}

// Builds a right-handed basis in which v points from the model toward the viewer; project relies
// on its three axes being unit length and at right angles.
View::View(const ContourParams& params, double radius) : size(params.size) {
  v = direction(params.azimuth, params.elevation);
  // This is the z axis crossed with v, which keeps right level before any roll.
  right = {-v.y, v.x, 0};
  const double len = std::hypot(right.x, right.y);
  const double a = params.azimuth * std::numbers::pi / 180;
  // Looking straight up or down leaves no level part to normalise, so right is taken from the
  // azimuth alone.
  right = len > 1e-12 ? right * (1 / len) : Vec3{-std::sin(a), std::cos(a), 0};
  up = cross(v, right);
  const double r = params.roll * std::numbers::pi / 180;
  // Both new axes need the old right, so it is replaced only after up has been turned.
  const Vec3 turned_right = right * std::cos(r) + up * std::sin(r);
  up = up * std::cos(r) - right * std::sin(r);
  right = turned_right;
  const double p = std::clamp(params.perspective, 0.0, 1.0);
  // Perspective 1 puts the eye at 2 radii and 0.5 at 3 radii, so it stays outside the model's
  // sphere. Near zero the eye stays 0, which project reads as a parallel view.
  if (p > 1e-6) eye = radius * (1 / p + 1);
  // In a parallel view the model's bounding sphere just fills the page, whatever the direction.
  scale = size / (2 * radius);
}

Projected View::project(Vec3 p) const {
  double x = dot(p, right), y = dot(p, up);
  const double z = dot(p, v);
  if (eye > 0) {
    // Points at depth 0 keep their size and nearer ones grow: with eye 2, a point at z 0.5 is
    // enlarged by 2 / 1.5. The lower bound keeps the divisor above zero.
    const double s = eye / std::max(eye - z, 1e-6);
    x *= s;
    y *= s;
  }
  // Page y runs down, hence the minus. The depth stays in model units, which is why the visibility
  // tolerances are given as parts of the model's diameter.
  return {size / 2 + scale * x, size / 2 - scale * y, z};
}

}  // namespace parts

namespace {

using parts::Projected;
using parts::operator+;
using parts::operator-;
using parts::operator*;

// A quarter turn about x that takes +y to +z. Being a rotation and not a mirror, it leaves the
// winding, outward_ and radius_ valid.
Vec3 up_mapped(Vec3 p, UpAxis up) { return up == UpAxis::y ? Vec3{p.x, -p.z, p.y} : p; }

// Twice the signed area of the triangle in picture axes (y up): positive when
// it winds counter-clockwise as seen by the viewer.
double picture_area(const Projected& a, const Projected& b, const Projected& c) {
  // Page y runs down, which turns the sign.
  return -((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

void append_smoothed(const parts::Polyline& line, double tolerance, bool smooth, model::VectorPath& out) {
  std::vector<curve::Point> pts;
  pts.reserve(line.points.size() + 1);
  for (const Projected& p : line.points) pts.push_back({p.x, p.y});
  // The first point is repeated so that the closing segment is simplified too; the copy is dropped
  // again below.
  if (line.closed) pts.push_back(pts.front());
  std::vector<curve::Point> kept = simplify::douglas_peucker(pts, tolerance);
  if (line.closed && kept.size() > 1) kept.pop_back();
  if (kept.size() < 2) return;
  if (smooth && kept.size() > 2) {
    fit::FitParams params;
    params.tolerance = tolerance;
    // The simplified points are sparse: a turn of 35 degrees between them is
    // a real corner of the mesh (a box's outline), not a curve to round off.
    params.corner_angle = 0.6;
    params.corner_radius = 4 * tolerance;
    params.smoothing = 0;  // the points are exact cuts; averaging would only blur them
    model::VectorPath fitted = path::from_bezpath(fit::fit_curves(kept, line.closed, params));
    for (auto& sp : fitted.subpaths) out.subpaths.push_back(std::move(sp));
    return;
  }
  model::SubPath sp;
  // A loop simplified to two points has no area left and is written as an open line.
  sp.closed = line.closed && kept.size() >= 3;
  for (const curve::Point& p : kept) sp.anchors.push_back(model::Anchor{{p.x, p.y}, std::nullopt, std::nullopt});
  out.subpaths.push_back(std::move(sp));
}

}  // namespace

std::vector<double> plane_fractions(std::uint32_t count, double ease) {
  std::vector<double> t(count);
  const double s = std::isfinite(ease) ? std::clamp(ease, -1.0, 1.0) : 0.0;
  // Ease 1 gives the power 1/4, which crowds the planes toward the high end; ease -1 gives 4 and
  // crowds them toward the low end.
  const double power = std::exp2(-2 * s);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Taking the middle of equal parts keeps planes off the two extremes: 4 planes give 0.125,
    // 0.375, 0.625 and 0.875. The values come out ascending, which the binary searches in render
    // need.
    t[i] = (i + 0.5) / count;
    if (s != 0) t[i] = std::pow(t[i], power);
  }
  return t;
}

void Slicer::clear() {
  vertices_.clear();
  triangles_.clear();
  edges_.clear();
  edge_triangles_.clear();
  triangle_edges_.clear();
  radius_ = 1;
  closed_ = false;
  outward_ = true;
}

kv::Result<ModelInfo> Slicer::load(std::span<const std::uint8_t> bytes, std::string_view format) {
  // Clearing before the read means a failed load leaves no model, not the previous one.
  clear();
  KV_TRY(Mesh mesh, read_mesh(bytes, format));
  return load_mesh(std::move(mesh));
}

kv::Result<ModelInfo> Slicer::load_mesh(Mesh mesh) {
  clear();
  if (mesh.triangles.empty()) return kv::fail("The file contains no triangles.");
  if (mesh.triangles.size() > kTriangleLimit) return kv::fail(limit_message(mesh.triangles.size()));
  ModelInfo info;
  info.triangles = mesh.triangles.size();
  info.vertices = mesh.vertices.size();
  Vec3 lo = mesh.vertices.front(), hi = lo;
  for (const Vec3& p : mesh.vertices) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  info.size = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  const Vec3 centre = (lo + hi) * 0.5;
  const double longest = std::max({info.size.x, info.size.y, info.size.z});
  // The longest side becomes 1: a 200 x 100 x 50 box is scaled by 0.005. A model with no extent
  // keeps its scale, while info.size stays in the file's units.
  const double k = longest > 0 ? 1 / longest : 1;
  double radius = 0;
  for (Vec3& p : mesh.vertices) {
    p = (p - centre) * k;
    radius = std::max(radius, std::sqrt(parts::dot(p, p)));
  }
  radius_ = radius > 0 ? radius : 1;

  // Edges: every triangle's three as sorted vertex pairs, grouped, each with
  // the triangles on either side; the direction counts say whether the
  // surface is closed with one winding.
  struct Use {
    std::uint32_t a, b, triangle;
    std::uint8_t slot;  // which of the triangle's edges
    bool forward;
  };
  std::vector<Use> uses;
  uses.reserve(mesh.triangles.size() * 3);
  double triple = 0;
  for (std::uint32_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle& tri = mesh.triangles[t];
    for (int e = 0; e < 3; ++e) {
      std::uint32_t p = tri[e], q = tri[(e + 1) % 3];
      uses.push_back({std::min(p, q), std::max(p, q), t, std::uint8_t(e), p < q});
    }
    const Vec3 &A = mesh.vertices[tri[0]], &B = mesh.vertices[tri[1]], &C = mesh.vertices[tri[2]];
    // Over a closed surface this sum is six times the signed volume, positive when the triangles
    // wind counter-clockwise seen from outside.
    triple += parts::dot(A, parts::cross(B, C));
  }
  std::sort(uses.begin(), uses.end(), [](const Use& x, const Use& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return x.triangle < y.triangle;
  });
  bool balanced = true;
  edge_triangles_.reserve(uses.size());
  // Three slots for each triangle: entry t * 3 + e is the index in edges_ of triangle t's edge e.
  triangle_edges_.assign(uses.size(), 0);
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i;
    std::int64_t forward = 0;
    Edge edge{uses[i].a, uses[i].b, std::uint32_t(edge_triangles_.size()), 0};
    for (; j < uses.size() && uses[j].a == uses[i].a && uses[j].b == uses[i].b; ++j) {
      edge_triangles_.push_back(uses[j].triangle);
      triangle_edges_[std::size_t(uses[j].triangle) * 3 + uses[j].slot] = std::uint32_t(edges_.size());
      // Neighbours with the same winding run along their shared edge in opposite directions, so
      // the sum is 0. An edge with one triangle gives 1 or -1, and a pair with clashing windings
      // gives 2 or -2.
      forward += uses[j].forward ? 1 : -1;
    }
    edge.count = std::uint32_t(j - i);
    // An edge from a vertex to itself counts as backward each time and could not balance, so it
    // has no say.
    if (forward != 0 && edge.a != edge.b) balanced = false;
    edges_.push_back(edge);
    i = j;
  }
  closed_ = balanced;
  // The volume's sign means nothing for an open surface, so its winding is then taken as it
  // stands.
  outward_ = !closed_ || triple > 0;
  info.watertight = closed_;
  vertices_ = std::move(mesh.vertices);
  triangles_ = std::move(mesh.triangles);
  return info;
}

Drawing Slicer::render(const ContourParams& given) const {
  Drawing drawing;
  if (!loaded()) return drawing;
  ContourParams params = given;
  // One NaN angle would spread into the coordinates or heights worked out from it, so the copy is
  // repaired before use.
  for (double* angle : {&params.azimuth, &params.elevation, &params.roll, &params.field.azimuth, &params.field.elevation})
    if (!std::isfinite(*angle)) *angle = 0;
  if (!std::isfinite(params.perspective)) params.perspective = 0;
  if (!std::isfinite(params.size) || params.size <= 0) params.size = 384;
  const std::size_t nv = vertices_.size();
  std::vector<Vec3> pts(nv);
  for (std::size_t i = 0; i < nv; ++i) pts[i] = up_mapped(vertices_[i], params.up);
  const parts::View view(params, radius_);
  std::vector<Projected> shown(nv);
  for (std::size_t i = 0; i < nv; ++i) shown[i] = view.project(pts[i]);

  // Which triangles face the viewer, judged against the mesh's own winding.
  std::vector<std::int8_t> facing(triangles_.size());  // 1 front, -1 back, 0 edge-on
  for (std::size_t t = 0; t < triangles_.size(); ++t) {
    const Triangle& tri = triangles_[t];
    const double area = picture_area(shown[tri[0]], shown[tri[1]], shown[tri[2]]);
    // With outward_ false the test is reversed, so a closed mesh wound inside out still gets its
    // near side marked as front.
    facing[t] = area == 0 ? 0 : (area > 0) == outward_ ? 1 : -1;
  }

  std::optional<parts::DepthBuffer> depth;
  if (params.hidden_lines) {
    depth.emplace(params.quick ? 320 : 1024, params.size);
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
      // On a closed surface the back faces lie behind front ones and need not be drawn. An open
      // one can show its back, so there both sides must hide what is behind them.
      if (facing[t] == 0 || (closed_ && facing[t] < 0)) continue;
      const Triangle& tri = triangles_[t];
      depth->add_triangle(shown[tri[0]], shown[tri[1]], shown[tri[2]]);
    }
  }
  // A page of 384 gives a tolerance of 0.25 page units, so the detail kept grows with the page
  // size.
  const double tolerance = params.size / 1536;
  auto emit = [&](const parts::Polyline& line, const parts::Window& window, model::VectorPath& out) {
    if (!depth) return append_smoothed(line, tolerance, params.smooth, out);
    std::vector<parts::Polyline> runs;
    parts::visible_runs(*depth, window, line, runs);
    for (const auto& run : runs) append_smoothed(run, tolerance, params.smooth, out);
  };
  const double diameter = 2 * radius_;

  // Contours.
  Vec3 d;
  // These directions are in the turned axes of pts, so height follows the chosen up axis.
  switch (params.field.kind) {
    case FieldKind::height: d = {0, 0, 1}; break;
    case FieldKind::width: d = {1, 0, 0}; break;
    case FieldKind::depth: d = {0, 1, 0}; break;
    case FieldKind::view: d = view.v; break;
    case FieldKind::custom: d = parts::direction(params.field.azimuth, params.field.elevation); break;
  }
  std::vector<double> height(nv);
  for (std::size_t i = 0; i < nv; ++i) height[i] = parts::dot(pts[i], d);
  const auto [lo_it, hi_it] = std::minmax_element(height.begin(), height.end());
  const double lo = *lo_it, hi = *hi_it;
  const double asked = std::isfinite(params.lines) ? std::round(params.lines) : 1;
  // The clamp comes before the conversion because a double outside the integer's range has no
  // defined result.
  const auto planes_n = std::uint32_t(std::clamp(asked, 1.0, double(kMaxPlanes)));
  std::vector<double> planes = plane_fractions(planes_n, params.ease);
  // Planes spread over the model's own extent along d. If that extent is zero they all coincide,
  // and no triangle spans them.
  for (double& h : planes) h = lo + (hi - lo) * h;

  // Each triangle under the planes it spans: min <= plane < max.
  std::vector<std::uint32_t> first(planes_n + 1, 0);
  std::vector<std::array<std::uint32_t, 2>> span(triangles_.size());
  for (std::size_t t = 0; t < triangles_.size(); ++t) {
    const Triangle& tri = triangles_[t];
    const double a = height[tri[0]], b = height[tri[1]], c = height[tri[2]];
    const double mn = std::min({a, b, c}), mx = std::max({a, b, c});
    // With planes 0.2, 0.4 and 0.6, a triangle from 0.4 to 0.6 gets from 1 and to 2, so only plane
    // 0.4. A triangle lying flat in a plane gets none.
    auto from = std::uint32_t(std::lower_bound(planes.begin(), planes.end(), mn) - planes.begin());
    auto to = std::uint32_t(std::lower_bound(planes.begin(), planes.end(), mx) - planes.begin());
    span[t] = {from, to};
    // Counting one slot ahead lets the running sum below turn the counts into starts: plane i owns
    // by_plane from first[i] up to first[i + 1].
    for (std::uint32_t i = from; i < to; ++i) ++first[i + 1];
  }
  for (std::uint32_t i = 0; i < planes_n; ++i) first[i + 1] += first[i];
  std::vector<std::uint32_t> by_plane(first.back());
  {
    // The write positions are a copy because first is still needed to find each plane's range.
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::uint32_t t = 0; t < triangles_.size(); ++t)
      for (std::uint32_t i = span[t][0]; i < span[t][1]; ++i) by_plane[fill[i]++] = t;
  }

  // A cut point is named by its mesh edge; each plane numbers the edges it
  // cuts in the order met.
  std::vector<std::uint32_t> local(edges_.size(), UINT32_MAX);
  std::vector<std::uint32_t> named;
  std::vector<std::array<std::uint32_t, 2>> segments;
  // Contours lie on the surface itself, so a slack of 0.6% of the diameter covers the error of the
  // depth cells.
  const parts::Window contour_window{1, 0.006 * diameter + 1e-9, false};
  for (std::uint32_t i = 0; i < planes_n; ++i) {
    const double h = planes[i];
    named.clear();
    segments.clear();
    // Both triangles beside an edge get the same number for its cut, so segments join without
    // comparing coordinates.
    auto point_for = [&](std::uint32_t e) {
      if (local[e] == UINT32_MAX) {
        local[e] = std::uint32_t(named.size());
        named.push_back(e);
      }
      return local[e];
    };
    for (std::uint32_t k = first[i]; k < first[i + 1]; ++k) {
      const std::uint32_t t = by_plane[k];
      const Triangle& tri = triangles_[t];
      std::uint32_t ends[2];
      int found = 0;
      for (int e = 0; e < 3 && found < 2; ++e) {
        const std::uint32_t p = tri[e], q = tri[(e + 1) % 3];
        // A vertex exactly on the plane counts as below it, matching the span rule above, so each
        // listed triangle has two cut edges. With h 0.5 and heights 0.5, 0.8 and 0.2, edges 0 and
        // 1 are cut.
        if ((height[p] > h) != (height[q] > h)) ends[found++] = point_for(triangle_edges_[std::size_t(t) * 3 + e]);
      }
      if (found == 2) segments.push_back({ends[0], ends[1]});
    }
    for (const parts::Chain& chain : parts::chain_segments(std::uint32_t(named.size()), segments)) {
      parts::Polyline line;
      line.closed = chain.closed;
      for (std::uint32_t pt : chain.points) {
        const Edge& e = edges_[named[pt]];
        const double ha = height[e.a], hb = height[e.b];
        const double t = hb != ha ? std::clamp((h - ha) / (hb - ha), 0.0, 1.0) : 0.0;
        // The cut is made in space and projected afterwards, since perspective does not keep
        // ratios along a line. Heights 0.2 and 0.6 with h 0.3 give t 0.25.
        line.points.push_back(view.project(pts[e.a] + (pts[e.b] - pts[e.a]) * t));
      }
      emit(line, contour_window, drawing.contours);
    }
    // Only the entries this plane used are reset, which is cheaper than refilling the table and
    // keeps old numbers out of the next plane.
    for (std::uint32_t e : named) local[e] = UINT32_MAX;
  }

  // Outline: edges between a front and a back face, and edges of one face.
  if (params.silhouette) {
    // From here named holds vertex indices, not edge indices, because the outline runs along whole
    // mesh edges.
    named.clear();
    segments.clear();
    std::vector<std::uint32_t> vertex_local(nv, UINT32_MAX);
    auto vertex_point = [&](std::uint32_t v) {
      if (vertex_local[v] == UINT32_MAX) {
        vertex_local[v] = std::uint32_t(named.size());
        named.push_back(v);
      }
      return vertex_local[v];
    };
    for (const Edge& e : edges_) {
      if (e.a == e.b) continue;
      bool front = false, back = false;
      for (std::uint32_t k = 0; k < e.count; ++k) {
        const std::int8_t f = facing[edge_triangles_[e.first + k]];
        front |= f > 0;
        // Edge-on triangles count as back, so the outline does not break where a front face meets
        // one.
        back |= f <= 0;
      }
      if (e.count == 1 || (front && back)) segments.push_back({vertex_point(e.a), vertex_point(e.b)});
    }
    // The outline runs where the surface turns away and its depth changes steeply, so it gets a
    // wider window and more slack, and bordering on an empty cell is enough to show it.
    const parts::Window outline_window{2, 0.03 * diameter + 1e-9, true};
    for (const parts::Chain& chain : parts::chain_segments(std::uint32_t(named.size()), segments)) {
      parts::Polyline line;
      line.closed = chain.closed;
      for (std::uint32_t pt : chain.points) line.points.push_back(shown[named[pt]]);
      emit(line, outline_window, drawing.silhouette);
    }
  }
  return drawing;
}

}  // namespace slicing
