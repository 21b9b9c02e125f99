#pragma once
// Union, intersection, difference and exclusion of two objects, curves kept.
#include <cstdint>
#include <optional>
#include <string_view>

#include "zarvik-core/geom/curve_boolean.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// "union", "intersect", "difference", "exclude"; none for any other text.
std::optional<curve_boolean::Op> op_from_text(std::string_view text);

// How far an object's artwork travelled to get here; the higher one wins
// when two merge.
int origin_rank(const std::optional<model::Origin>& origin);

// The two world paths combined, with the retries for results that came back
// empty or unchanged.
curve::BezPath combine(const curve::BezPath& a, const curve::BezPath& b, curve_boolean::Op op);

// The new "Boolean" object's id; none for an unknown object or operation or
// an empty result (nothing changes then).
std::optional<std::uint64_t> boolean_op(model::Document& doc, std::uint64_t a, std::uint64_t b, std::string_view op);

}  // namespace cutting
