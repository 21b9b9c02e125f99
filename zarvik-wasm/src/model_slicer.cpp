// 3-D models: the worker's `ModelSlicer`, and the editor's placing of a
// finished drawing (plus the offered slicer held inside the editor).
#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/slicing/place.h"

using emscripten::val;

namespace {

// The span owns nothing, so it is good only while the vector lives. A temporary passed here lasts
// to the end of the full expression, which covers the load call it is written in; a span kept in a
// variable would dangle.
std::span<const std::uint8_t> view_of(const std::vector<std::uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

std::string ModelSlicer::load(val bytes, const std::string& format) {
  auto info = slicer_.load(view_of(crossing::byte_list(bytes)), format);
  // The failure waits in failure_ until takeError collects it. Its false flag means that the model
  // could not be loaded, not that a record argument was unreadable.
  if (!info.ok()) {
    failure_ = crossing::Failure{info.message(), false};
    return {};
  }
  return slicing::info_json(*info);
}

std::string ModelSlicer::render(const std::string& params) {
  auto read = slicing::read_params(params);
  if (!read.ok()) {
    // The true flag marks an unreadable record, which takeError hands over as an Error.
    failure_ = crossing::Failure{read.message(), true};
    return {};
  }
  return slicing::drawing_json(slicer_.render(*read));
}

void ModelSlicer::clear() { slicer_.clear(); }

std::string RawEditor::loadModel(val bytes, const std::string& format) {
  auto info = model_.load(view_of(crossing::byte_list(bytes)), format);
  if (!info.ok()) {
    fail(info.message());
    // A failed load answers an empty object here, where the worker's ModelSlicer::load answers an
    // empty string.
    return "{}";
  }
  return slicing::info_json(*info);
}

void RawEditor::clearModel() { model_.clear(); }

val RawEditor::placeModelDrawing(const std::string& params, double x, double y, const std::string& origin) {
  auto read = slicing::read_params(params);
  auto from = json::from_json<model::Origin>(origin);
  // Both records are checked before the model is drawn or the document touched, so a bad argument
  // places nothing. If both are bad, only the message about params is kept.
  if (!read.ok() || !from.ok()) {
    fail_record(!read.ok() ? read.message() : from.message());
    return crossing::f64({});
  }
  const slicing::Drawing d = model_.render(*read);
  return crossing::f64_ids(slicing::place_model_paths(ed_.document_mut(), d.contours, d.silhouette, x, y, *from));
}

val RawEditor::placeModelPaths(const std::string& contours, const std::string& silhouette, double x, double y,
                               const std::string& origin) {
  auto c = json::from_json<std::vector<model::SubPath>>(contours);
  auto s = json::from_json<std::vector<model::SubPath>>(silhouette);
  auto from = json::from_json<model::Origin>(origin);
  // All three texts must read before document_mut is called. The first bad one, in the order
  // contours, silhouette, origin, gives the message.
  if (!c.ok() || !s.ok() || !from.ok()) {
    fail_record(!c.ok() ? c.message() : !s.ok() ? s.message() : from.message());
    return crossing::f64({});
  }
  return crossing::f64_ids(slicing::place_model_paths(ed_.document_mut(), model::VectorPath{std::move(*c)},
                                                      model::VectorPath{std::move(*s)}, x, y, *from));
}
