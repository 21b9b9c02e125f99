#pragma once
// Bridges: thin strips left across a stencil's strokes so the pieces its
// holes enclose stay attached when the artwork is cut out of a sheet.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

struct BridgeSkipped {
  std::uint64_t id = 0;
  std::string name;
  std::string reason;  // "no_islands", "image", "locked"
};

struct BridgeReport {
  std::vector<std::uint64_t> changed;
  std::size_t bridges = 0;
  std::vector<BridgeSkipped> skipped;
};

// Cuts a bridge `width` px wide from every enclosed piece of each object,
// upward ("top", and any unknown text), downward ("bottom") or both ways
// ("both"). A bridged object's path goes to artboard coordinates with the
// identity transform.
BridgeReport auto_bridge(model::Document& doc, const std::vector<std::uint64_t>& ids, double width,
                         std::string_view side);

std::string bridge_report_json(const BridgeReport& report);

}  // namespace cutting
