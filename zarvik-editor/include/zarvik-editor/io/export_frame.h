#pragma once
// What every vector writer shares: which objects are written, the document
// of a selection, and one object broken into the pieces that are painted.
// The pieces are those the render items draw, never a copy of them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/object.h"
#include "zarvik-core/model/project.h"

namespace exports {

// A scale root at or below this counts as 1 (a degenerate transform).
inline constexpr double kMinScaleRoot = 1e-9;

struct EffectiveStroke {
  model::Color color;
  double width = 1.0;
  std::vector<double> dash;
  model::StrokeJoin join = model::StrokeJoin::Miter;
  model::StrokeAlign align = model::StrokeAlign::Center;
  bool hairline = false;
  model::StrokeCap cap = model::StrokeCap::Butt;
};

// One object's contribution; paths in the object's frame unless noted.
struct ObjectPaint {
  model::VectorPath outline;
  std::optional<model::VectorPath> fill_region;
  std::optional<model::Color> fill_color;
  bool fill_is_outline = false;  // the region is every subpath
  std::optional<EffectiveStroke> stroke;
  std::optional<model::VectorPath> aligned_stroke;
  std::optional<model::VectorPath> profile_outline;
  std::vector<model::VectorPath> shadow_pieces;
  std::optional<model::Color> shadow_color;
  model::VectorPath hatch_lines;  // document coordinates
  std::optional<model::HatchMeta> hatch;
  bool all_closed = false;  // every subpath with anchors is closed
};

// sqrt(|a d - b c|) of the object's transform, 1 when degenerate.
double scale_root(const model::Transform& t);
// Opacity clamped to 0..1, not finite as 1.
double clamp_opacity(double o);

ObjectPaint object_paint(const model::Object& object);

// Calls `fn` for each object on a visible layer that is visible itself, in
// layer and object order.
void for_each_written(const model::Document& doc, const std::function<void(const model::Object&)>& fn);

// The listed objects on a document of their visual box, moved so that its
// top-left corner is the origin, with no background; none when no id
// matches (the caller then writes the whole artboard).
std::optional<model::Document> selection_document(const model::Document& doc, const std::vector<std::uint64_t>& ids);

// The document a writer takes for an id list: the selection's, else the
// artboard itself.
model::Document export_document(const model::Document& doc, const std::vector<std::uint64_t>& ids);

// Fixed decimals, the same text natively and in the engine; a value that is
// not finite is written as 0 and negative zero loses its sign, since no
// reader of these formats takes "nan" or cares for "-0".
void append_fixed(std::string& out, double v, int decimals);
std::string fixed(double v, int decimals);

// The path in document coordinates with quadratics raised to cubics, as
// the PostScript-like writers need it.
curve::BezPath world_cubics(const model::VectorPath& path, const model::Transform& t);

}  // namespace exports
