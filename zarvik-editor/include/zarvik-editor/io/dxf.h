#pragma once
// DXF both ways, ASCII form: outlines out as straight-segment polylines,
// the common 2-D entities in as open or closed paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"
#include "zarvik-editor/io/import_budget.h"

namespace exports {

enum class DxfUnits { Px, Mm, In };

std::string write_dxf(const model::Document& doc, DxfUnits units);
std::string to_dxf(const model::Document& doc, const std::vector<std::uint64_t>& ids);

}  // namespace exports

namespace imports {

struct DxfPair {
  std::int32_t code = 0;
  std::string_view value;
};

struct DxfShape {
  std::vector<std::pair<double, double>> points;
  bool closed = false;
};

// The pairs up to the first unreadable code line or missing value (or
// until the budget is spent).
std::vector<DxfPair> read_dxf_pairs(std::string_view text, ImportBudget& budget);
std::vector<DxfShape> read_dxf_shapes(const std::vector<DxfPair>& pairs, ImportBudget& budget);

// The document loadDxf opens; its sentences when nothing can be read.
kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name,
                                     ImportBudget& budget);
// With a budget of its own.
kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name);

}  // namespace imports
