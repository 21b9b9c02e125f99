#pragma once
// Nesting: objects packed into the top-left corner of the artboard by their
// real outlines, moved and (when allowed) turned, never resized.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

struct NestLeft {
  std::vector<std::uint64_t> ids;
  std::string name;
  std::string reason;  // "no_fit", "locked" or "empty"
};

struct NestReport {
  std::vector<std::uint64_t> moved;
  std::vector<NestLeft> left;
};

// The turns tried with rotation allowed, right angles first.
inline constexpr double kNestAngles[] = {0,   90,  180, 270, 45,  135, 225, 315, 15,  30,  60,  75,
                                         105, 120, 150, 165, 195, 210, 240, 255, 285, 300, 330, 345};

// Packs `ids` (empty: everything visible). With ids and `keep_clear` the
// other visible objects are obstacles. Changes object transforms only.
NestReport nest_objects(model::Document& doc, const std::vector<std::uint64_t>& ids, double gap, bool rotate,
                        bool keep_clear);

// {"moved":[...],"left":[{"ids":[...],"name":"...","reason":"..."}]}
std::string nest_report_json(const NestReport& report);

}  // namespace cutting
