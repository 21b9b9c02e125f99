// The solid of an extruded object and the faces the 3-D view paints.
//
// The solid: the object's world outline, flattened and nested into outer
// rings with holes (nest_contours), stands on the artboard (z = 0) and rises
// to z = depth toward the viewer. Its faces are one side quad per ring edge
// (outward normal in the artboard plane) and two caps, the back one at z = 0
// and the front one at z = depth, each cap one outer ring with its holes.
//
// Visibility and order: only faces whose outward normal points toward the
// viewer are kept. Visible side quads are painted first, in ascending depth
// of their centres (a painter's order; it only matters for concave outlines,
// where one side can hide another), then the visible caps: a cap that faces
// the viewer is the solid's outermost surface along every ray that meets
// it, so nothing of the solid can cover it.
//
// Shade: one factor per face normal n, lit from the upper left in front:
// f = 0.45 + 0.55 max(0, n . L) / L.z with L = (-0.3, -0.4, sqrt(0.75)), so
// the front cap keeps the object's own colour, the back cap and the sides
// facing down or right get 0.45, the top side 0.70. The base colour is the
// fill, else the stroke colour, else light grey; alpha is kept. Without
// shading every face has the base colour.
//
// Faces are built in artboard space and mapped back through the inverse of
// the object's transform, so the item keeps its own transform.
#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/extrude.h"
#include "zarvik-editor/render/extrude_faces.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/object_paths.h"

namespace extrude {
namespace {

constexpr double kLightX = -0.3, kLightY = -0.4, kLightZ = 0.8660254037844386;
constexpr double kAmbient = 0.45;
constexpr double kMinFacing = 1e-12;
constexpr double kMinDeterminant = 1e-12;
constexpr model::Color kUnpainted{204, 204, 204, 255};

double shade_factor(double nx, double ny, double nz) {
  const double lit = std::max(0.0, nx * kLightX + ny * kLightY + nz * kLightZ);
  return std::min(1.0, kAmbient + (1 - kAmbient) * lit / kLightZ);
}

model::Color shaded(model::Color c, bool shade, double nx, double ny, double nz) {
  if (!shade) return c;
  const double f = shade_factor(nx, ny, nz);
  auto ch = [&](std::uint8_t v) { return kv::saturate_round<std::uint8_t>(v * f); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

model::Color base_color(const model::Object& o) {
  if (o.style.fill) return o.style.fill->color;
  if (o.style.stroke) return o.style.stroke->color;
  return kUnpainted;
}

model::Point to_model(const curve::Affine& m, curve::Point p) {
  const curve::Point q = m * p;
  return {q.x, q.y};
}

model::SubPath ring_path(const overlay::Ring& ring, const curve::Affine& m) {
  model::SubPath sub;
  sub.closed = true;
  sub.anchors.reserve(ring.size());
  for (const auto& p : ring) sub.anchors.push_back({to_model(m, {p.x, p.y}), {}, {}});
  return sub;
}

struct Sorted {
  double key;
  Face face;
};

void paint_order(std::vector<Sorted>& faces) {
  std::stable_sort(faces.begin(), faces.end(), [](const Sorted& a, const Sorted& b) { return a.key < b.key; });
}

}  // namespace

std::vector<Face> extrude_faces(const model::Object& object, const scene::Camera& camera) {
  if (!object.extrude || object.image) return {};
  const double depth = object.extrude->depth;
  if (!std::isfinite(depth) || !(depth > 0)) return {};
  const curve::Affine to_world = object_paths::world_transform(object);
  if (!(std::fabs(to_world.determinant()) > kMinDeterminant)) return {};
  const curve::Affine to_object = curve::inverse(to_world);
  for (double v : {to_object.a, to_object.b, to_object.c, to_object.d, to_object.e, to_object.f})
    if (!std::isfinite(v)) return {};

  const std::vector<overlay::Shape> shapes = nest_contours(object_paths::world_path(object));
  if (shapes.empty()) return {};
  const model::Color base = base_color(object);
  const bool shade = object.extrude->shaded;
  const scene::Vec3 view = scene::toward_viewer(camera);
  const double half = depth / 2;

  std::vector<Sorted> sides;
  auto add_sides = [&](const overlay::Ring& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const curve::Point a{ring[i].x, ring[i].y}, b{ring[(i + 1) % n].x, ring[(i + 1) % n].y};
      const curve::Vec2 t = b - a;
      const double len = curve::hypot(t);
      if (!(len > 0)) continue;
      // Outward for nest_contours' rings: the material lies on the right.
      const double nx = -t.y / len, ny = t.x / len;
      if (!(nx * view.x + ny * view.y > kMinFacing)) continue;
      model::SubPath quad;
      quad.closed = true;
      for (auto [p, z] : {std::pair{a, 0.0}, {b, 0.0}, {b, depth}, {a, depth}})
        quad.anchors.push_back({to_model(to_object, scene::project(camera, p, z)), {}, {}});
      sides.push_back({scene::depth(camera, (a + b) * 0.5, half),
                       {model::VectorPath{{std::move(quad)}}, shaded(base, shade, nx, ny, 0)}});
    }
  };
  for (const auto& shape : shapes) {
    add_sides(shape.outer);
    for (const auto& hole : shape.holes) add_sides(hole);
  }
  paint_order(sides);

  std::vector<Sorted> caps;
  auto add_caps = [&](double z, double nz) {
    const curve::Affine m = to_object * scene::plane_map(camera, z);
    for (const auto& shape : shapes) {
      double key = 0;
      for (const auto& p : shape.outer) key += scene::depth(camera, {p.x, p.y}, z);
      key /= static_cast<double>(shape.outer.size());
      model::VectorPath cap;
      cap.subpaths.push_back(ring_path(shape.outer, m));
      for (const auto& hole : shape.holes) cap.subpaths.push_back(ring_path(hole, m));
      caps.push_back({key, {std::move(cap), shaded(base, shade, 0, 0, nz)}});
    }
  };
  if (view.z > kMinFacing) add_caps(depth, 1);
  if (-view.z > kMinFacing) add_caps(0, -1);
  paint_order(caps);

  std::vector<Face> out;
  out.reserve(sides.size() + caps.size());
  for (auto& s : sides) out.push_back(std::move(s.face));
  for (auto& c : caps) out.push_back(std::move(c.face));
  return out;
}

}  // namespace extrude
