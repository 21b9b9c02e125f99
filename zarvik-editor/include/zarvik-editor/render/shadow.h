#pragma once
// An object's shadow as filled pieces in its own frame: a drop shadow (the
// outline moved), a block shadow (the outline swept along the move, a solid
// slab) or a cast shadow (the outline leaned over from its foot), each
// optionally grown by the expand distance. The canvas paints the pieces under
// the object; baking turns them into an object of their own.
#include <vector>

#include "zarvik-core/model/attachments.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/object.h"

namespace shadow {

inline constexpr double kMinMove = 1e-6;         // offsets and lengths at or below draw nothing
inline constexpr double kArcTolerance = 0.05;    // block corners' distance to their true circle
inline constexpr double kMergeDistance = 1e-4;   // block piece points this close are one
inline constexpr std::size_t kMaxCornerSteps = 1024;
// Steps of all the corner arcs of one block ring together: a ring whose
// corners would take more has its steps widened evenly to fit.
inline constexpr std::size_t kMaxRingSteps = 8192;

// True when the settings draw anything at all.
bool draws(const model::ShadowMeta& meta);

// The pieces for an outline (object frame); empty when nothing is drawn or
// every piece came out empty.
std::vector<model::VectorPath> shadow_pieces(const model::VectorPath& outline, const model::ShadowMeta& meta);
// The object's shadow; empty without a shadow.
std::vector<model::VectorPath> shadow_pieces(const model::Object& object);

// The outline moved outward by e with round joins (the expand step); e = 0
// leaves it as it is and e < 0 shrinks it.
model::VectorPath grown(model::VectorPath outline, double e);

// The block shadow's largest angle step on a corner circle of radius e:
// 2 acos(1 - min(0.05 / e, 1)), pi for e = 0.
double corner_step(double e);

}  // namespace shadow
