// Cutting preparation on the sheet: nesting, box templates, weed boxes and
// the weed-line session.
#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-editor/cutting/nest.h"
#include "zarvik-editor/cutting/packaging.h"
#include "zarvik-editor/cutting/weed.h"

using emscripten::val;

std::string RawEditor::nestObjects(val ids, double gap, bool allowRotation, bool keepClear) {
  return cutting::nest_report_json(
      cutting::nest_objects(ed_.document_mut(), crossing::ids(ids), gap, allowRotation, keepClear));
}

// Works from the parameters alone and never reads or changes the document. Reading and building
// can fail separately, and either failure returns "{}".
std::string RawEditor::packagingPreview(const std::string& params) {
  auto read = cutting::read_packaging_params(params);
  if (!read.ok()) return fail_record(read.message()), std::string("{}");
  auto preview = cutting::packaging_preview(*read);
  if (!preview.ok()) return fail(preview.message()), std::string("{}");
  return cutting::preview_json(*preview);
}

// Reads the same parameters as packagingPreview, but places the pieces at x and y in the document.
// Failures return "[]", so a caller expecting a list of piece ids can still parse the answer.
std::string RawEditor::addPackaging(const std::string& params, double x, double y) {
  auto read = cutting::read_packaging_params(params);
  if (!read.ok()) return fail_record(read.message()), std::string("[]");
  auto ids = cutting::add_packaging(ed_.document_mut(), *read, x, y);
  if (!ids.ok()) return fail(ids.message()), std::string("[]");
  return cutting::piece_ids_json(*ids);
}

val RawEditor::addWeedBox(val ids, double offset, double radius, bool separate) {
  return crossing::f64_ids(cutting::add_weed_box(ed_.document_mut(), crossing::ids(ids), offset, radius, separate));
}

// Starts a session kept in weed_ and replaces any earlier one. Without a session the caller gets
// undefined; otherwise it gets the session rectangle as x0, y0, x1, y1.
val RawEditor::beginWeedLines(val ids, double boxId, double gap) {
  weed_ = cutting::begin_weed_lines(ed_.document(), crossing::ids(ids), crossing::id(boxId), gap);
  if (!weed_) return val::undefined();
  return crossing::f64({weed_->rect.x0, weed_->rect.y0, weed_->rect.x1, weed_->rect.y1});
}

// Relies on the session from beginWeedLines and gives an empty array when there is none. It leaves
// the session in place, so it can be called repeatedly while a line is dragged.
val RawEditor::weedLineSegments(bool horizontal, double position) {
  if (!weed_) return crossing::f64({});
  return crossing::f64(cutting::weed_line_segments(*weed_, horizontal, position));
}

val RawEditor::addWeedLines(val pairs, double boxId) {
  if (!weed_) return crossing::f64({});
  // Moving the value out does not empty the optional, so the reset below is needed to end the
  // session. A second call then finds none and adds nothing.
  const cutting::WeedSession session = std::move(*weed_);
  weed_.reset();
  return crossing::f64_ids(
      cutting::add_weed_lines(ed_.document_mut(), session, crossing::numbers(pairs), crossing::id(boxId)));
}

void RawEditor::endWeedLines() { weed_.reset(); }
