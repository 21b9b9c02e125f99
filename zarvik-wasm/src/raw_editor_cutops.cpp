// Knockout, crop, silhouette, invert, cut layering, bridges, cut check; offset, simplify and warp.
#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-editor/cutting/bridge.h"
#include "zarvik-editor/cutting/crop.h"
#include "zarvik-editor/cutting/cutcheck.h"
#include "zarvik-editor/cutting/knockout.h"
#include "zarvik-editor/cutting/layering.h"
#include "zarvik-editor/cutting/silhouette.h"
#include "zarvik-editor/cutting/offset.h"
#include "zarvik-editor/cutting/simplify.h"
#include "zarvik-editor/cutting/warp.h"

using emscripten::val;

// Not every offset yields a new object, so the result passes through id_or_none, which turns it
// into the one number JavaScript receives. The distance and the join text go through as given;
// nothing is checked at this level.
double RawEditor::offsetPath(double id, double distance, const std::string& join, bool blackout) {
  return crossing::id_or_none(cutting::offset_object(ed_.document_mut(), crossing::id(id), distance, join, blackout));
}

bool RawEditor::simplifyPath(double id, double tolerance, bool smooth) {
  return cutting::simplify_object(ed_.document_mut(), crossing::id(id), tolerance, smooth);
}

// Both ids refer to objects in the same document: the first is the one being warped, the second
// the path it follows. The options are filled by position, so the order amount, fit, position,
// reverse, flip must match the struct. Swapping the two trailing flags would still compile.
bool RawEditor::warpToPath(double id, double pathId, double amount, bool fit, const std::string& position,
                           bool reverse, bool flip) {
  return cutting::warp_to_path(ed_.document_mut(), crossing::id(id), crossing::id(pathId),
                               cutting::WarpOptions{amount, fit, position, reverse, flip});
}

val RawEditor::knockout(val ids, double gap) {
  return crossing::f64_ids(cutting::knockout(ed_.document_mut(), crossing::ids(ids), gap));
}

val RawEditor::cropTo(double x0, double y0, double x1, double y1, val ids) {
  return crossing::f64_ids(cutting::crop_to(ed_.document_mut(), x0, y0, x1, y1, crossing::ids(ids)));
}

bool RawEditor::cropImageToShape(double imageId, double shapeId) {
  return cutting::crop_image_to_shape(ed_.document_mut(), crossing::id(imageId), crossing::id(shapeId));
}

double RawEditor::releaseImageCrop(double imageId) {
  return crossing::id_or_none(cutting::release_image_crop(ed_.document_mut(), crossing::id(imageId)));
}

double RawEditor::silhouetteSelection(val ids, bool keepOriginals, bool blackout, double gap, bool cutLine) {
  return crossing::id_or_none(
      cutting::silhouette_selection(ed_.document_mut(), crossing::ids(ids), keepOriginals, blackout, gap, cutLine));
}

double RawEditor::invertSelection(val ids, bool keepOriginals, const std::string& mode, double gapOrBorder,
                                  bool whiteAsPaper) {
  // The result is a variant holding either a refusal with a sentence for the user or the new
  // object's id.
  auto made = cutting::invert_selection(ed_.document_mut(), crossing::ids(ids), keepOriginals, mode, gapOrBorder,
                                        whiteAsPaper);
  // The refusal has to be ruled out first, because std::get on the next line throws when the
  // variant holds the other alternative. The comma reports the sentence and then gives 0 as the
  // return value.
  if (auto* refusal = std::get_if<cutting::InvertRefusal>(&made)) return fail(refusal->sentence), 0;
  // The id travels to JavaScript as a double, which is exact for whole numbers up to 2^53.
  return static_cast<double>(std::get<std::uint64_t>(made));
}

// Options are parsed before document_mut is called, so unreadable options never reach the layering
// step. The "{}" returned then is still valid JSON, which lets a caller parse the answer without a
// special case.
std::string RawEditor::layerByColor(val ids, const std::string& options) {
  auto read = cutting::read_layer_options(options);
  if (!read.ok()) return fail_record(read.message()), std::string("{}");
  return cutting::layer_report_json(cutting::layer_by_color(ed_.document_mut(), crossing::ids(ids), *read));
}

std::string RawEditor::autoBridge(val ids, double width, const std::string& side) {
  return cutting::bridge_report_json(cutting::auto_bridge(ed_.document_mut(), crossing::ids(ids), width, side));
}

// Reads through document() rather than document_mut(), since checking only reports. The material
// name and minimum width are first resolved into a profile, and a failure there ends the call with
// "{}".
std::string RawEditor::cutCheck(val ids, const std::string& material, double minWidth) {
  auto profile = cutting::material_profile(material, minWidth);
  if (!profile.ok()) return fail(profile.message()), std::string("{}");
  return cutting::cut_report_json(cutting::cut_check(ed_.document(), crossing::ids(ids), *profile));
}

// Builds its profile in the same way as cutCheck, so a caller should pass the same material and
// minWidth to both. The profile is resolved before the issue kinds are read: if both are bad, only
// the profile's message is reported. The document is changed only once both have passed.
std::string RawEditor::cutFix(val ids, const std::string& material, double minWidth, const std::string& kinds) {
  auto profile = cutting::material_profile(material, minWidth);
  if (!profile.ok()) return fail(profile.message()), std::string("{}");
  auto wanted = cutting::read_issue_kinds(kinds);
  if (!wanted.ok()) return fail_record(wanted.message()), std::string("{}");
  return cutting::cut_fixed_json(cutting::cut_fix(ed_.document_mut(), crossing::ids(ids), *profile, *wanted));
}
