// The slicer's records as they cross to the page: the render parameters in
// camelCase with their defaults, the model information and the drawing.
#include <cmath>

#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/slicing/slicer.h"

namespace json {

// Kinds cross as words, so reordering the enum leaves the JSON unchanged. A new kind needs a word
// here and a case in the switch of Slicer::render.
template <>
struct Codec<slicing::FieldKind> : Enum<slicing::FieldKind> {
  static constexpr Word<slicing::FieldKind> words[] = {{"height", slicing::FieldKind::height},
                                                       {"width", slicing::FieldKind::width},
                                                       {"depth", slicing::FieldKind::depth},
                                                       {"view", slicing::FieldKind::view},
                                                       {"custom", slicing::FieldKind::custom}};
};

// The word "y" makes render turn the model so that its +y points up; "z" leaves it as loaded.
template <>
struct Codec<slicing::UpAxis> : Enum<slicing::UpAxis> {
  static constexpr Word<slicing::UpAxis> words[] = {{"z", slicing::UpAxis::z}, {"y", slicing::UpAxis::y}};
};

// The two angles cross with every kind, but render uses them for the direction only when the kind
// is custom.
template <>
struct Codec<slicing::SliceField> : Record<slicing::SliceField> {
  using R = slicing::SliceField;
  static constexpr std::string_view name = "SliceField";
  static constexpr Field fields[] = {field<&R::kind>("kind"), field<&R::azimuth>("azimuth"),
                                     field<&R::elevation>("elevation")};
};

// Ties each JSON key to its member; hidden_lines is the one whose key is spelled differently. A
// new parameter must be listed here to cross, and the nested field goes through its own codec
// above.
template <>
struct Codec<slicing::ContourParams> : Record<slicing::ContourParams> {
  using R = slicing::ContourParams;
  static constexpr std::string_view name = "ContourParams";
  static constexpr Field fields[] = {
      field<&R::azimuth>("azimuth"),        field<&R::elevation>("elevation"),
      field<&R::roll>("roll"),              field<&R::perspective>("perspective"),
      field<&R::lines>("lines"),            field<&R::field>("field"),
      field<&R::ease>("ease"),              field<&R::hidden_lines>("hiddenLines"),
      field<&R::silhouette>("silhouette"),  field<&R::smooth>("smooth"),
      field<&R::size>("size"),              field<&R::up>("up"),
      field<&R::quick>("quick")};
};

template <>
struct Codec<slicing::Vec3> : Record<slicing::Vec3> {
  using R = slicing::Vec3;
  static constexpr std::string_view name = "Vec3";
  static constexpr Field fields[] = {field<&R::x>("x"), field<&R::y>("y"), field<&R::z>("z")};
};

// The size here is the extent in the file's own units, taken before load_mesh scales the model to
// a longest side of 1.
template <>
struct Codec<slicing::ModelInfo> : Record<slicing::ModelInfo> {
  using R = slicing::ModelInfo;
  static constexpr std::string_view name = "ModelInfo";
  static constexpr Field fields[] = {field<&R::triangles>("triangles"), field<&R::vertices>("vertices"),
                                     field<&R::watertight>("watertight"), field<&R::size>("size")};
};

}  // namespace json

namespace slicing {

kv::Result<ContourParams> read_params(std::string_view text) {
  KV_TRY(ContourParams p, json::from_json<ContourParams>(text));
  // Only the size is repaired here, so the caller also sees a usable page size. Render repeats
  // this check for parameters that did not come through JSON, and deals with bad angles,
  // perspective and line counts itself.
  if (!std::isfinite(p.size) || p.size <= 0) p.size = 384;
  return p;
}

std::string info_json(const ModelInfo& info) { return json::to_json_compact(info); }

// Writes just the subpath lists, and both keys are present even when a path is empty.
std::string drawing_json(const Drawing& drawing) {
  return "{\"contours\":" + json::to_json_compact(drawing.contours.subpaths) +
         ",\"silhouette\":" + json::to_json_compact(drawing.silhouette.subpaths) + "}";
}

}  // namespace slicing
