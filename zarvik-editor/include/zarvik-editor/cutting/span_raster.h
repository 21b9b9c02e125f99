#pragma once
// Outlines as rows of horizontal spans, the working form of nesting: a
// raster is filled by the non-zero rule with every boundary covered, grown
// by a disc, and cut out of the free rows of the sheet.
#include <cstddef>
#include <optional>
#include <vector>

#include "zarvik-core/geom/overlay.h"

namespace cutting {

struct Span {
  double a = 0;
  double b = 0;
  friend bool operator==(const Span&, const Span&) = default;
};
// Sorted by start, disjoint.
using SpanRow = std::vector<Span>;

struct SpanRaster {
  std::vector<SpanRow> rows;
  double top = 0;   // the first row's upper edge
  double cell = 1;  // row height
  double min_x = 0;
  double max_x = 0;
  // cell times the total span length.
  double area() const;
};

struct FreeRows {
  std::vector<SpanRow> rows;
  double top = 0;
  double cell = 1;
  double left = 0;
  double right = 0;
};

// Drops spans with a non-finite end or end < start, sorts the rest and
// merges overlapping or touching ones.
void normalize_row(SpanRow& row);

// None when no point of the polygons is finite.
std::optional<SpanRaster> rasterize(const std::vector<overlay::Ring>& polygons, double cell);

// Dilation by a disc of radius m; m <= 0 copies.
SpanRaster grow(const SpanRaster& r, double m);

// Cuts the raster, moved by (dx, dy), out of the free rows it reaches.
void subtract(FreeRows& free, const SpanRaster& r, double dx = 0, double dy = 0);

// Intersects the sorted disjoint `set` with the union of [f0 - a, f1 - b]
// over the spans of `row` at least b - a long; the result goes to `out`.
void constrain(const SpanRow& set, const SpanRow& row, double a, double b, SpanRow& out);

}  // namespace cutting
