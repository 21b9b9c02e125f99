/*
 * Brings settings back into the range the program accepts. Each value that is not allowed is
 * replaced by its default without an error, and valid ones are left alone, so normalizing twice
 * changes nothing more. The document settings pass the call on to their registration marks.
 */
#include "zarvik-core/model/settings.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace model {
namespace {

// Exact, case-sensitive: "Dots" is not "dots".
void keep_if_listed(std::string& value, std::initializer_list<std::string_view> allowed,
                    std::string (*fallback)()) {
  // The default is only built when no listed value matches.
  for (auto a : allowed)
    if (value == a) return;
  value = fallback();
}

// Refuses zero, negatives, NaN and infinity.
bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

void ViewSettings::normalize() {
  if (grid_style != "dots") grid_style = default_grid_style();
  if (!finite_positive(grid_factor)) grid_factor = 1.0;
  // Camera angles may have any sign or size; only NaN and infinity are reset.
  if (!std::isfinite(cam_tilt)) cam_tilt = 0.0;
  if (!std::isfinite(cam_turn)) cam_turn = 0.0;
}

void RegMarkSettings::normalize() {
  keep_if_listed(shape, {"l9", "l20"}, default_mark_shape);
  keep_if_listed(origin, {"top_left", "top_right", "bottom_left", "bottom_right"}, default_mark_origin);
  keep_if_listed(placement, {"page", "objects"}, default_mark_placement);
  keep_if_listed(fsize_source, {"design_box", "mark_rect"}, default_fsize_source);
  keep_if_listed(marker_orient, {"r0", "r90", "r180", "r270", "f0", "f90", "f180", "f270"},
                 default_marker_orient);
  // -0.0 >= 0.0 holds, so negative zero is kept as zero.
  if (!(std::isfinite(offset) && offset >= 0.0)) offset = 10.0;
  if (!finite_positive(thickness)) thickness = 1.0;
}

void DocSettings::normalize() {
  keep_if_listed(unit, {"in", "mm"}, default_unit);
  reg_marks.normalize();
}

}  // namespace model
