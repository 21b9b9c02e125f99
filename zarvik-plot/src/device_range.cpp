/*
 * Rejects a job that has non-finite coordinates or reaches further from the origin than the
 * machine can go. The points are folded into one largest x or y distance in millimetres, which is
 * compared, with a margin for blade offset and overcut, against the range taken from the profile.
 */
#include <cmath>
#include <string>

#include "zarvik-core/base/numeric.h"
#include "zarvik-plot/toolpath.h"

namespace toolpath {
namespace {

constexpr double kDefaultRangeMm = 10000.0;
constexpr std::string_view kCheck = " Check the scale, the offsets and the blade offset.";

double mm_per_unit(zarvik_plot::Units units) { return units == zarvik_plot::Units::inch ? 25.4 : 1.0; }

}  // namespace

double device_range_mm(const profile::MachineProfile* machine) {
  double range = kDefaultRangeMm;
  if (machine) {
    // The media sizes can widen the default but not narrow it: 1200 mm still gives 10000, while
    // 15000 mm gives 15000.
    for (const auto& side : {machine->media.max_width_mm, machine->media.max_length_mm})
      if (side && std::isfinite(*side)) range = std::fmax(range, *side);
  }
  return range;
}

kv::Status check_device_range(const Toolpath& path, const PlotOptions& options,
                              const profile::MachineProfile* machine) {
  const double range = device_range_mm(machine);
  const double margin = std::fabs(options.blade_offset) + std::fabs(options.overcut);
  const double scale = mm_per_unit(path.units);
  bool finite = std::isfinite(margin);
  double reach = 0;
  for (const Segment& segment : path.segments) {
    for (const Point& p : segment.points) {
      // Tracked apart from reach because fmax drops a NaN, which would otherwise pass unnoticed.
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      reach = std::fmax(reach, std::fmax(std::fabs(p.x), std::fabs(p.y)) * scale);
    }
  }
  if (!finite) return kv::fail("This job has coordinates that are not finite numbers." + std::string(kCheck));
  if (reach + margin > range) {
    return kv::fail("This job reaches beyond the machine's working range of " +
                    std::to_string(kv::saturate_cast<long long>(range)) + " mm from the origin." +
                    std::string(kCheck));
  }
  return {};
}

}  // namespace toolpath
