#pragma once
// The painted faces of an extruded object in the 3-D view.
#include <vector>

#include "zarvik-core/model/object.h"
#include "zarvik-editor/render/scene.h"

namespace extrude {

// One painted face of an extruded object in the 3-D view: its projected
// outline mapped back into the object's frame, and its shade.
struct Face {
  model::VectorPath path;
  model::Color color;
};

// The faces of the object's extrusion that face the viewer, in painting
// order (extrude_faces.cpp describes the solid and the shading). Empty
// without an extrusion of finite depth above 0, for images, for an empty
// outline and for a transform that cannot be inverted.
std::vector<Face> extrude_faces(const model::Object& object, const scene::Camera& camera);

}  // namespace extrude
