#pragma once
// The older project form: one document at the root, whose layers may hold
// several loose objects each.
#include "zarvik-core/model/project.h"
#include "zarvik-core/base/result.h"

namespace model {

// Brings the layers into the shape the editor keeps: no empty layer, and a
// layer that is not a group holds exactly one object. Fails only when the
// document's next id cannot number the new layers without wrapping.
kv::Status make_layers_regular(Document& doc);

}  // namespace model
