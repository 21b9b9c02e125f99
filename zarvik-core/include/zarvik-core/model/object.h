#pragma once
// One drawable item of a layer with its attachments.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "zarvik-core/base/boxed.h"
#include "zarvik-core/model/attachments.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/hatch/hatch_settings.h"
#include "zarvik-core/model/origin.h"
#include "zarvik-core/model/style.h"
#include "zarvik-core/model/text_meta.h"

namespace model {

// a, b, c, d, e, f: (x, y) lands at (a x + c y + e, b x + d y + f).
using Transform = std::array<double, 6>;
inline constexpr Transform kIdentity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

struct Object {
  std::uint64_t id = 0;
  std::string name;
  Transform transform = kIdentity;
  Geometry geometry;
  Style style;
  bool visible = true;
  bool locked = false;
  // The attachments most objects lack live on the heap, so that an object
  // stays small to move and to hold by the ten thousand.
  kv::Boxed<TextMeta> text;
  kv::Boxed<ImageRef> image;
  kv::Boxed<ObjectPlot> plot;
  kv::Boxed<StrokeProfile> stroke_profile;
  kv::Boxed<ExtrudeMeta> extrude;
  kv::Boxed<ShadowMeta> shadow;
  kv::Boxed<HatchMeta> hatch;
  double opacity = 1.0;
  std::optional<Origin> origin;
  bool operator==(const Object&) const = default;
};

}  // namespace model
