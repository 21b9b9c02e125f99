#pragma once
// The new object a combining operation leaves: its path in artboard
// coordinates, identity transform, on a layer of its own on top, painted
// like its first source; the sources go.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

// Adds the result and removes `sources`; returns the new id.
std::uint64_t replace_by_result(model::Document& doc, std::string name, model::VectorPath path,
                                const model::Object& paint_from, const std::vector<std::uint64_t>& sources);

// Puts `made` directly below the lowest of `stack` (bottom first, at least
// one existing id): inside its group when it sits in one, otherwise on a new
// layer of its own below that object's layer. Unless `keep`, the objects of
// `stack` are removed. Returns the new id.
std::uint64_t place_below_lowest(model::Document& doc, model::Object made, const std::vector<std::uint64_t>& stack,
                                 bool keep);

// Each existing id once, in the order given.
std::vector<std::uint64_t> existing_once(const model::Document& doc, const std::vector<std::uint64_t>& ids);

}  // namespace cutting
