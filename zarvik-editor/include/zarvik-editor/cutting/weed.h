#pragma once
// Weeding aids: a cut border around the design, and straight lines across
// the waste inside it that stop short of the artwork, so excess vinyl lifts
// away in panels.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/geom/overlay.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// Boxes around the objects (empty ids: every visible object), grown by
// `offset`, corners rounded by `radius`; one per object when `separate` and
// ids are given. Each box is on a new layer of its own; returns their ids.
std::vector<std::uint64_t> add_weed_box(model::Document& doc, const std::vector<std::uint64_t>& ids, double offset,
                                        double radius, bool separate);

struct WeedRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct WeedSession {
  WeedRect rect;
  std::vector<overlay::Shape> box;       // the box's world outline
  std::vector<overlay::Shape> keep_out;  // the artwork's silhouette, grown by the clearance
};

// None when the box does not exist. Empty ids: every visible object but the box.
std::optional<WeedSession> begin_weed_lines(const model::Document& doc, const std::vector<std::uint64_t>& ids,
                                            std::uint64_t box_id, double gap);

// x0, y0, x1, y1 of each piece of the line across the waste.
std::vector<double> weed_line_segments(const WeedSession& session, bool horizontal, double pos);

// `pairs`: (non-zero for horizontal, position) after each other. One "Weed
// Line" object per segment, placed just below the box; their ids in order.
std::vector<std::uint64_t> add_weed_lines(model::Document& doc, const WeedSession& session,
                                          const std::vector<double>& pairs, std::uint64_t box_id);

}  // namespace cutting
