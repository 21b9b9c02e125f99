#pragma once
// Tracing restricted to a window of cells: cells outside it have no inside
// corner, so the loops and their order equal the whole grid's.
#include "zarvik-trace/vexel/vexel.h"

namespace vexel {

// Cells cx in x0..x1 and cy in y0..y1, inclusive.
struct Window {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::vector<Loop> trace_window(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t,
                               const Window& win);

}  // namespace vexel
