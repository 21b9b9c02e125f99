#pragma once
// SVG path data: the parser for the whole SVG 1.1 grammar and the writer of
// the absolute, one-letter-per-element form that paths leave the kernel in.
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/base/result.h"

#include <string>
#include <string_view>

namespace svgpath {

// Accuracy of the cubics that stand for elliptical arcs.
inline constexpr double kArcTolerance = 0.05;

// Reads path data: absolute and relative commands, implicit repetition (a
// move-to's extra pairs are line-tos), H/V, S/T reflections, arcs as cubics,
// numbers like "1.5.5" and "-1e-3", and flags written without separators.
// Drawing after a close starts a new subpath at the closed one's start (an
// explicit move-to is added). Empty or blank text gives an empty path.
// Faults: "Unable to parse a number", "Unexpected EOF",
// "Uninitialized path (missing moveto command)", Unknown command, "X".
kv::Result<curve::BezPath> parse(std::string_view text);

// Elements separated by one space, each its letter directly followed by its
// points as x,y with one space between points: "M0,0 L1,0 C1,2 3,2 4,0 Z".
std::string write(const curve::BezPath& path);
// write() onto the end of `out`.
void append(std::string& out, const curve::BezPath& path);

// A number as path data writes it: the shortest digits that read back, never
// in exponent form, no ".0" on integers, "-0" for negative zero. Values that
// are not finite are written "NaN", "inf" and "-inf" (no reader takes them,
// so a broken coordinate is visible rather than silently moved).
void append_number(std::string& out, double v);
std::string format_number(double v);

// Fixed-precision path data, for outlines made by the program (glyphs,
// traces) whose last digits carry nothing: each number rounded half away
// from zero to `places` digits after the point (0 to 9), trailing zeros and
// a bare point dropped, no sign on a value that rounds to zero. A value too
// large for that (or not finite) is written as append_number writes it.
inline constexpr int kMaxFixedPlaces = 9;
void append_fixed_number(std::string& out, double v, int places);
// append() with every coordinate through append_fixed_number.
void append_fixed(std::string& out, const curve::BezPath& path, int places);

}  // namespace svgpath
