// The centre-line trace from the working raster to fitted paths.
#include <cmath>

#include "polyline.h"

namespace centerline {

// Runs the centre-line stages in an order they depend on. Distances to paper are measured first,
// because thinning then erases the ink around the skeleton in the same mask. The width read from
// both sets the lengths used by pruning, end refinement and linking. Linked strokes are merged
// before each is fitted to a path.
kv::Result<CenterlineTrace> trace_centerline(const image::Raster& r, const zarvik_trace::TraceOptions& o, double f,
                                             double s) {
  const std::uint64_t speck = speck_size(f, o.filter_speckle);
  KV_TRY(Plane mask, ink_mask(r, o.threshold, speck));

  double w = 1;
  RawStrokes raw;
  {
    // The planes live only in this block: refinement needs just the strokes.
    zarvik_trace::Mask paper(mask.cells.size());
    for (std::size_t i = 0; i < paper.size(); ++i) paper[i] = mask.cells[i] ? 0 : 1;
    const auto distance = zarvik_trace::distance_field(paper, static_cast<std::uint32_t>(mask.w),
                                                       static_cast<std::uint32_t>(mask.h));
    paper = {};
    thin(mask);
    w = stroke_width(mask, distance);
    raw = trace_strokes(mask);
  }
  // Pruning comes first so that spurs do not pull on the junction positions. With w = 4, spurs
  // shorter than 7 go.
  prune_strokes(raw.strokes, static_cast<double>(speck), 1 + 1.5 * w);

  refine_junctions(raw.strokes, raw.clusters, w);
  straighten_junction_ends(raw.strokes, w);
  extend_free_ends(raw.strokes, w);
  snap_free_ends(raw.strokes, w);

  auto links = pair_at_junctions(raw.strokes, raw.clusters.size(), w);
  join_gaps(raw.strokes, o.join_gaps, s, w, links);
  KV_TRY(auto merged, merge_linked(std::move(raw.strokes), links));

  CenterlineTrace out;
  out.stroke_width = w;
  for (const auto& st : merged) out.paths.push_back(stroke_to_path(st, o, s));
  return out;
}

}  // namespace centerline
