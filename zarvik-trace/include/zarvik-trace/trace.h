#pragma once
// The trace pipeline: image bytes to SVG artwork, the rewriting of every
// traced path, and the outlines of the cut-out commands. Pure functions
// without shared state: traces may run in parallel.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-trace/options.h"
#include "zarvik-trace/palette.h"

namespace zarvik_trace {

kv::Result<TraceOutput> trace_file(const std::string& path, const TraceOptions& options);
kv::Result<TraceOutput> trace_image(std::span<const std::uint8_t> bytes, const TraceOptions& options);

// Every traced shape was background: said when the paper is all there is.
inline constexpr const char* nothing_but_background =
    "tracing found nothing but background (try switching off Remove background)";

struct Postprocessed {
  std::string svg;
  std::uint64_t paths = 0;
  std::uint64_t nodes = 0;
  std::vector<std::uint8_t> used;  // one flag per palette entry
};

// Refits, fills in and simplifies every `<path .../>` of the tracer's text
// and counts what is kept; `s` is input pixels per working pixel. With a
// palette (colour mode) shapes take their entry's colour or, nearest to the
// background, are dropped.
kv::Result<Postprocessed> postprocess_paths(std::string_view svg, const TraceOptions& options,
                                            const palette::Palette* pal, double s);
// The palette colours that a kept path uses, as "#rrggbb", in palette order.
std::vector<std::string> used_palette(const palette::Palette& pal, const std::vector<std::uint8_t>& used);
// The simplified path when it has strictly fewer anchors, else the path.
model::VectorPath simplify_if_smaller(const model::VectorPath& path, const TraceOptions& options, double s);
// Keeps the subpaths that start inside no other subpath.
model::VectorPath blackout(const model::VectorPath& path);

// A motif on a see-through ground: a quarter of the border at alpha <= 16
// and 2 % of the image at alpha >= 240.
kv::Result<bool> has_transparent_background(std::span<const std::uint8_t> bytes);
kv::Result<ClipOutline> cutout_outline(std::span<const std::uint8_t> bytes, const TraceOptions& options);
// Every shape of an SVG drawing as one path data text, with the drawing's size.
kv::Result<ClipOutline> svg_outline(std::string_view svg);

}  // namespace zarvik_trace
