#pragma once
// Settings of an object's line-work fill; the lines themselves are generated
// from these and the outline, never stored.
#include <cstdint>
#include <optional>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/role.h"

namespace model {

enum class HatchPattern { Lines, Cross, Triangle, Wave, Voronoi, Concentric, Continuous };
enum class VoronoiDraw { Cells, Centres };

// Per-key defaults, used when a `voronoi` object lacks keys (`rng_seed` 0).
struct VoronoiMeta {
  std::uint32_t seeds = 120;
  std::uint64_t rng_seed = 0;
  std::uint32_t relax = 2;
  double min_size = 0.0;
  double max_size = 0.0;
  double round = 0.0;
  double gap = 0.0;
  bool clip_to_shape = true;
  VoronoiDraw draw = VoronoiDraw::Cells;
  bool operator==(const VoronoiMeta&) const = default;
};

// The set a hatch takes when it has no `voronoi` at all: seed 1, not 0.
inline VoronoiMeta hatch_default_voronoi() {
  VoronoiMeta v;
  v.rng_seed = 1;
  return v;
}

struct HatchMeta {
  HatchPattern pattern = HatchPattern::Lines;
  double spacing = 6.0;
  double angle_deg = 0.0;
  Color color{0, 0, 0, 255};
  double width = 1.0;
  Role role = Role::Draw;
  std::optional<std::uint8_t> head;
  VoronoiMeta voronoi = hatch_default_voronoi();
  bool operator==(const HatchMeta&) const = default;
};

}  // namespace model
