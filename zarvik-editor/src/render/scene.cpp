#include "zarvik-editor/render/scene.h"

#include <cmath>

#include "zarvik-core/base/trig.h"

namespace scene {
namespace {

double radians(double deg) { return std::isfinite(deg) ? deg * trig::pi / 180 : 0.0; }

}  // namespace

Camera make_camera(double tilt_deg, double turn_deg, curve::Point pivot) {
  const double t = radians(tilt_deg), u = radians(turn_deg);
  return {trig::cos(t), trig::sin(t), trig::cos(u), trig::sin(u), pivot};
}

bool is_front_view(double tilt_deg, double turn_deg) { return radians(tilt_deg) == 0 && radians(turn_deg) == 0; }

// The rows of one rotation: screen x, screen y and depth. On the artboard
// (z = 0) screen x and y are x' = px + cos(U)(x - px) - sin(T) sin(U)(y - py)
// and y' = py + cos(T)(y - py); the height terms complete the rotation.
curve::Point project(const Camera& c, curve::Point p, double z) {
  const double x = p.x - c.pivot.x, y = p.y - c.pivot.y;
  return {c.pivot.x + c.cos_turn * x - c.sin_tilt * c.sin_turn * y + c.sin_turn * c.cos_tilt * z,
          c.pivot.y + c.cos_tilt * y + c.sin_tilt * z};
}

double depth(const Camera& c, curve::Point p, double z) {
  return c.cos_turn * c.cos_tilt * z - c.cos_turn * c.sin_tilt * p.y - c.sin_turn * p.x;
}

curve::Affine plane_map(const Camera& c, double z) {
  const double a = c.cos_turn, cc = -c.sin_tilt * c.sin_turn, d = c.cos_tilt;
  const curve::Point origin = project(c, {0, 0}, z);
  return {a, 0, cc, d, origin.x, origin.y};
}

Vec3 toward_viewer(const Camera& c) {
  return {-c.sin_turn, -c.cos_turn * c.sin_tilt, c.cos_turn * c.cos_tilt};
}

}  // namespace scene
