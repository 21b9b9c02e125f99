#pragma once
// The camera of the 3-D view: the artboard turned about its vertical axis
// and tilted about its horizontal one, both around a pivot on the artboard.
// A point sits at height z above the artboard (toward the viewer at tilt and
// turn 0); depth grows toward the viewer, so painting by ascending depth
// paints far things first.
#include "zarvik-core/geom/curve.h"

namespace scene {

struct Camera {
  double cos_tilt = 1, sin_tilt = 0;
  double cos_turn = 1, sin_turn = 0;
  curve::Point pivot;
};

// Angles in degrees; one that is not finite counts as 0.
Camera make_camera(double tilt_deg, double turn_deg, curve::Point pivot);
// Both angles 0 (or not finite): the view shows the artwork flat.
bool is_front_view(double tilt_deg, double turn_deg);

curve::Point project(const Camera& cam, curve::Point p, double z);
double depth(const Camera& cam, curve::Point p, double z);
// project() for every point of the plane at height z, as one affine map.
curve::Affine plane_map(const Camera& cam, double z);
// The direction toward the viewer; a surface faces the viewer when its
// outward normal has a positive dot product with it.
struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 toward_viewer(const Camera& cam);

}  // namespace scene
