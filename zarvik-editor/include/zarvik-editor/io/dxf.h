#pragma once
// DXF both ways, ASCII form: outlines out as straight-segment polylines,
// the common 2-D entities in as open or closed paths.
#include <array>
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
  // For a curved shape, the two control points of the cubic from each point
  // to the next, one pair per segment; empty when every segment is straight.
  std::vector<std::array<std::pair<double, double>, 2>> controls;
  bool closed = false;
  std::string entity;  // the entity type that drew it
};

struct DxfBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The pairs up to the first unreadable code line or missing value (or
// until the budget is spent).
std::vector<DxfPair> read_dxf_pairs(std::string_view text, ImportBudget& budget);
// The drawing's shapes in file order, block references expanded; the
// definitions of blocks draw nothing by themselves. Block references past
// the reader's nesting or entity count are left out and mark the budget
// partial.
std::vector<DxfShape> read_dxf_shapes(const std::vector<DxfPair>& pairs, ImportBudget& budget);
// Document pixels per drawing unit, from the header's $INSUNITS; 1 when the
// drawing names no unit.
double dxf_unit_scale(const std::vector<DxfPair>& pairs);
// The bounds of what the shapes draw (curves by their extremes); none when
// no point is finite.
std::optional<DxfBox> dxf_bounds(const std::vector<DxfShape>& shapes);

// The document loadDxf opens; its sentences when nothing can be read.
kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name,
                                     ImportBudget& budget);
// With a budget of its own.
kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name);

}  // namespace imports
