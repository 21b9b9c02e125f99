#pragma once
// An object's outline grown or shrunk into a new object beside it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "zarvik-core/model/project.h"

namespace cutting {

// The offsetter's join code for the join's text: "miter", "bevel", and
// round for "round" and any other text.
std::uint8_t offset_join_code(std::string_view join);

// The world path moved by `distance` (positive outward); with `blackout`
// only the outer outlines stay. The new "Offset" object's id, on a layer of
// its own on top, unfilled, with the source's stroke (black 0.25 px when it
// has none) and origin; the source stays. None for an unknown object or an
// empty result (nothing changes then).
std::optional<std::uint64_t> offset_object(model::Document& doc, std::uint64_t id, double distance,
                                           std::string_view join, bool blackout);

}  // namespace cutting
