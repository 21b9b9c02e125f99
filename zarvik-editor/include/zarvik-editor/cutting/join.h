#pragma once
// Join: open paths sewn together at ends that lie within a tolerance.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

struct Joined {
  std::uint64_t id = 0;
  std::uint32_t pieces = 0;  // open paths sewn
  std::uint32_t chains = 0;  // outlines made
  std::uint32_t closed = 0;  // of them closed
};

// The chains of the open pieces, in artboard coordinates (the sewing itself,
// without a document).
struct Chains {
  std::vector<model::SubPath> chains;
  std::uint32_t closed = 0;
};
Chains join_pieces(std::vector<model::SubPath> pieces, double tolerance);

// None when the objects hold no open subpath. The new object "Joined" holds
// the chains, then the sources' closed subpaths, which are kept rather than
// lost with their sources.
std::optional<Joined> join_paths(model::Document& doc, const std::vector<std::uint64_t>& ids, double tolerance);

// {"id":..,"pieces":..,"chains":..,"closed":..}
std::string joined_json(const Joined& joined);

}  // namespace cutting
