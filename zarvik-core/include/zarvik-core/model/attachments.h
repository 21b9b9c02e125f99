#pragma once
// The small optional records an object may carry: plot settings, a placed
// bitmap, the extrusion look and the shadow.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/role.h"

namespace model {

// Unset values leave the choice to the plot job.
struct ObjectPlot {
  Role role = Role::Cut;
  std::optional<std::uint8_t> head;
  std::optional<double> force;
  std::optional<double> speed;
  std::optional<std::uint32_t> passes;
  bool operator==(const ObjectPlot&) const = default;
};

struct ImageRef {
  std::string href;  // the editor writes a data URL
  double width = 0.0;
  double height = 0.0;
  bool operator==(const ImageRef&) const = default;
};

struct ExtrudeMeta {
  double depth = 24.0;
  bool shaded = true;
  // A per-object view rotation older files kept; loading moves it into the
  // view's camera and clears it.
  double legacy_rot_x = 0.0;
  double legacy_rot_y = 0.0;
  bool operator==(const ExtrudeMeta&) const = default;
};

namespace shadow_kind {

struct Drop {
  double dx = 6.0, dy = 6.0;
  bool operator==(const Drop&) const = default;
};
struct Block {
  double dx = 0.0, dy = 0.0;
  bool operator==(const Block&) const = default;
};
struct Cast {
  double skew_deg = 0.0, length = 0.0;
  bool mirror = false;
  bool operator==(const Cast&) const = default;
};
}  // namespace shadow_kind

struct ShadowKind {
  using Drop = shadow_kind::Drop;
  using Block = shadow_kind::Block;
  using Cast = shadow_kind::Cast;

  std::variant<Drop, Block, Cast> value;
  bool operator==(const ShadowKind&) const = default;
};

struct ShadowMeta {
  ShadowKind kind;  // a drop shadow of (6, 6)
  Color color{51, 51, 51, 204};
  double expand = 0.0;
  double round = 0.0;
  bool operator==(const ShadowMeta&) const = default;
};

}  // namespace model
