#pragma once
// The plot role of an object: what the machine does along its path.

namespace zarvik_plot {

enum class Role { cut, draw, ignore };

}  // namespace zarvik_plot
