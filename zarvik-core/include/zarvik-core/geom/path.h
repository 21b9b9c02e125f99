#pragma once
// The document's anchor paths and the curve library's paths, both ways, and
// the SVG path-data text of a document path.
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace path {

// A closing anchor this close to its subpath's first anchor is that anchor.
inline constexpr double kMergeDistance = 1e-6;

inline curve::Point to_curve(model::Point p) { return {p.x, p.y}; }
inline model::Point to_model(curve::Point p) { return {p.x, p.y}; }

// Each non-empty subpath: a move-to its first anchor, a curve-to for every
// pair whose handles say so (an absent handle lies on its anchor), else a
// line-to; closed ones draw their closing segment explicitly, then close.
curve::BezPath to_bezpath(const model::VectorPath& path);

// The way back: quads raised to cubics, a closing anchor within
// kMergeDistance of the first merged into it (its handle_in, present or
// not, goes to the first anchor), elements without a subpath to join dropped.
model::VectorPath from_bezpath(const curve::BezPath& bez);

// to_bezpath written as SVG path data (svgpath::write).
std::string to_svg_data(const model::VectorPath& path);
// to_svg_data(from_bezpath(bez)), without holding the whole path in the
// document's form.
std::string svg_data_of(const curve::BezPath& bez);
// to_svg_data() onto the end of `out`.
void append_svg_data(std::string& out, const model::VectorPath& path);
// The same texts with every coordinate rounded to `places` digits after the
// point (svgpath::append_fixed), for outlines the program makes itself.
std::string svg_data_of(const curve::BezPath& bez, int places);
void append_svg_data(std::string& out, const model::VectorPath& path, int places);

// Every anchor and handle mapped through `m`.
void apply_affine(model::VectorPath& path, const curve::Affine& m);

// True when no subpath has an anchor.
bool is_empty(const model::VectorPath& path);

std::uint64_t anchor_count(const model::VectorPath& path);

// In every subpath of two or more anchors whose last anchor lies within
// kMergeDistance of the first, the first takes the last's handle_in and the
// last goes. Shared by the conversion's close and the shape builders.
void merge_closing_anchor(model::SubPath& sub);

// Turns subpaths round so that filling them by the non-zero rule shows the
// even-odd picture: one inside an odd number of others runs opposite to one
// inside an even number. Nesting is judged by each subpath's first point.
// Past a bound on the work (countless subpaths piled on one another) the
// rest keep the direction they were drawn in.
void orient_even_odd(std::vector<model::SubPath>& subs);

}  // namespace path
