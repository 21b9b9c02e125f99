// The editing methods: creating objects, object and layer edits, arrays,
// node operations, corners, booleans, styles and effects, plot settings,
// imports and exports. Each converts the boundary's types and calls the
// module that owns the work.
#include <algorithm>

#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/cutting/boolean_op.h"
#include "zarvik-editor/cutting/corners.h"
#include "zarvik-editor/cutting/join.h"
#include "zarvik-editor/cutting/knife.h"
#include "zarvik-editor/cutting/weld.h"
#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/effect_records.h"
#include "zarvik-editor/edit/nodes.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/shape_corners.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/presets.h"
#include "zarvik-editor/io/stl_export.h"
#include "zarvik-editor/io/svg_entry.h"
#include "zarvik-editor/io/svg_export.h"
#include "zarvik-editor/io/import_load.h"

using emscripten::val;

namespace {

using VectorLoader = kv::Result<imports::Imported> (*)(editor::Editor&, std::string_view,
                                                      const std::optional<std::string>&);

// Shared path for the binary formats: copies the JavaScript bytes into C++ memory, views them as
// text and hands them to the given loader. Passing the function in keeps the conversion in one
// place for loadPdf, loadEps and loadAi. A new format needs a loader with the VectorLoader
// signature.
kv::Result<imports::Imported> load_vector_file(editor::Editor& ed, const val& bytes, const val& fileName,
                                               VectorLoader load) {
  // This vector owns the bytes that the view below points at, so it must stay alive until the
  // loader returns. A loader must not keep the view, or return anything that points into it,
  // because the memory is freed when this function ends.
  const std::vector<std::uint8_t> data = crossing::byte_list(bytes);
  // The length is given explicitly because these files can contain zero bytes, and a view built
  // from the pointer alone would stop at the first one.
  const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
  return load(ed, view, crossing::optional_text(fileName));
}

}  // namespace

// Queries

// Creation
double RawEditor::addRect(double x, double y, double w, double h) { return edit::add_rect(ed_.document_mut(), x, y, w, h); }
// Like the other basic shapes here, this returns the id straight from the edit call, without the
// id_or_none step used where an operation may produce nothing.
double RawEditor::addRoundedRect(double x, double y, double w, double h, double r) {
  return edit::add_rounded_rect(ed_.document_mut(), x, y, w, h, r);
}
double RawEditor::addEllipse(double cx, double cy, double rx, double ry) {
  return edit::add_ellipse(ed_.document_mut(), cx, cy, rx, ry);
}
double RawEditor::addLine(double x1, double y1, double x2, double y2) {
  return edit::add_line(ed_.document_mut(), x1, y1, x2, y2);
}
// The number of sides arrives as a double, as JavaScript numbers do, and is passed on without
// rounding or a range check here. The same holds for the points of a star.
double RawEditor::addPolygon(double cx, double cy, double sides, double r) {
  return edit::add_polygon(ed_.document_mut(), cx, cy, sides, r);
}
double RawEditor::addStar(double cx, double cy, double points, double r1, double r2) {
  return edit::add_star(ed_.document_mut(), cx, cy, points, r1, r2);
}
double RawEditor::addArrow(double x, double y, double angle, double length, double shaftWidth, double headLength,
                           double headWidth, double headAngle) {
  return edit::add_arrow(ed_.document_mut(), x, y, angle, length, shaftWidth, headLength, headWidth, headAngle);
}
// Takes two separate inputs: the text's metadata as JSON and its outline as path data. Both are
// parsed before the document is touched, so a bad outline cannot leave a text object with metadata
// but no shape. On failure the message is reported and 0 is returned in place of an id.
double RawEditor::addText(double x, double y, const std::string& meta, const std::string& outlineD) {
  auto read = json::from_json<model::TextMeta>(meta);
  if (!read.ok()) return fail_record(read.message()), 0;
  auto outline = edit::read_path_data(outlineD);
  if (!outline.ok()) return fail(outline.message()), 0;
  // Both parsed values are moved out of their results, so neither may be read after this call.
  return edit::add_text(ed_.document_mut(), x, y, std::move(read).value(), std::move(outline).value());
}

// Follows the same parse-first order as addText, so a failed update leaves the existing text as it
// was. There is no value to hand back, so the reported message is the caller's only sign of
// failure. Returning the call to fail is legal because it yields void.
void RawEditor::updateText(double id, const std::string& meta, const std::string& outlineD) {
  auto read = json::from_json<model::TextMeta>(meta);
  if (!read.ok()) return fail_record(read.message());
  auto outline = edit::read_path_data(outlineD);
  if (!outline.ok()) return fail(outline.message());
  edit::update_text(ed_.document_mut(), crossing::id(id), std::move(read).value(), std::move(outline).value());
}

// Only the origin record is parsed here; the data URL is passed along as plain text without being
// decoded. An unreadable origin stops the call before an image is added.
double RawEditor::addImage(double x, double y, double w, double h, const std::string& dataUrl,
                           const std::string& origin) {
  auto read = json::from_json<model::Origin>(origin);
  if (!read.ok()) return fail_record(read.message()), 0;
  return edit::add_image(ed_.document_mut(), x, y, w, h, dataUrl, std::move(read).value());
}

// Uses the same edit::add_image as addImage, with the clip path as an extra last argument. The
// origin is read before the clip, so when both are bad only the origin's message is reported.
double RawEditor::addImageClipped(double x, double y, double w, double h, const std::string& dataUrl,
                                  const std::string& clipD, const std::string& origin) {
  auto read = json::from_json<model::Origin>(origin);
  if (!read.ok()) return fail_record(read.message()), 0;
  auto clip = edit::read_path_data(clipD);
  if (!clip.ok()) return fail(clip.message()), 0;
  return edit::add_image(ed_.document_mut(), x, y, w, h, dataUrl, std::move(read).value(), std::move(clip).value());
}

// Starts a path that is then built up in steps: the returned id goes to pathStartSubpath,
// pathAppendAnchor and pathCloseSubpath, which find the path again by that id on each call. No
// drawing state is kept in this class between the steps.
double RawEditor::createPath() { return edit::create_path(ed_.document_mut()); }

// May have no subpath to report, which small_or_none folds into the 32-bit return value. Callers
// should check for that case before using the number as an index.
std::uint32_t RawEditor::pathStartSubpath(double id, double x, double y) {
  return crossing::small_or_none(edit::path_start_subpath(ed_.document_mut(), crossing::id(id), x, y));
}

void RawEditor::pathAppendAnchor(double id, double subpath, double x, double y) {
  edit::path_append_anchor(ed_.document_mut(), crossing::id(id), crossing::index(subpath), x, y);
}

void RawEditor::pathCloseSubpath(double id, double subpath) {
  edit::path_close_subpath(ed_.document_mut(), crossing::id(id), crossing::index(subpath));
}
// The points come as one flat list of numbers rather than as point objects. A stroke may leave no
// object behind, hence id_or_none, whereas eraseStroke takes the same kind of list and answers
// only with a bool.
double RawEditor::markerStroke(val pts, double diameter, const std::string& color, double smoothing) {
  return crossing::id_or_none(edit::marker_stroke(ed_.document_mut(), crossing::numbers(pts), diameter, color, smoothing));
}

bool RawEditor::eraseStroke(val pts, double diameter, double smoothing) {
  return edit::erase_stroke(ed_.document_mut(), crossing::numbers(pts), diameter, smoothing);
}
// Copying only reads the document and returns the objects as text, so nothing is held in the
// editor between copy and paste. The caller keeps the text and hands it to pasteObjects, which
// answers with a list of ids.
std::string RawEditor::copyObjects(val ids) { return edit::copy_objects(ed_.document(), crossing::ids(ids)); }

val RawEditor::pasteObjects(const std::string& text, double dx, double dy) {
  return crossing::f64_ids(edit::paste_objects(ed_.document_mut(), text, dx, dy));
}

// Object edits
void RawEditor::setObjectTransform(double id, double a, double b, double c, double d, double e, double f) {
  // Uses document_for with the object's id, where structural edits such as removeObject call
  // document_mut with no id. The setters for position, visibility, name, opacity, fill and stroke
  // in this file follow the same pattern. The id given to document_for and the id given to the
  // edit must be the same object. The six numbers fill the matrix by position, so their order
  // matters.
  edit::set_object_transform(ed_.document_for(crossing::id(id)), crossing::id(id), {a, b, c, d, e, f});
}

void RawEditor::translateObject(double id, double dx, double dy) {
  edit::translate_object(ed_.document_for(crossing::id(id)), crossing::id(id), dx, dy);
}

void RawEditor::removeObject(double id) { edit::remove_object(ed_.document_mut(), crossing::id(id)); }
void RawEditor::setVisible(double id, bool visible) { edit::set_visible(ed_.document_for(crossing::id(id)), crossing::id(id), visible); }
void RawEditor::setObjectLocked(double id, bool locked) { edit::set_object_locked(ed_.document_for(crossing::id(id)), crossing::id(id), locked); }
void RawEditor::setObjectName(double id, const std::string& name) { edit::set_object_name(ed_.document_for(crossing::id(id)), crossing::id(id), name); }
void RawEditor::setObjectOpacity(double id, double opacity) { edit::set_object_opacity(ed_.document_for(crossing::id(id)), crossing::id(id), opacity); }

// Takes three ids of different kinds: the object to move, the layer to receive it and the object
// it is placed before. All three are plain doubles at the boundary, so the compiler cannot notice
// if they are swapped.
void RawEditor::moveObject(double id, double layerId, double beforeId) {
  edit::move_object(ed_.document_mut(), crossing::id(id), crossing::id(layerId), crossing::id(beforeId));
}

void RawEditor::moveLayer(double layerId, double beforeId) {
  edit::move_layer(ed_.document_mut(), crossing::id(layerId), crossing::id(beforeId));
}

void RawEditor::extractToTopLevel(double id, double beforeId) {
  edit::extract_to_top_level(ed_.document_mut(), crossing::id(id), crossing::id(beforeId));
}

// Grouping can end without a new group, so the result goes through id_or_none. Its counterpart
// ungroupLayer takes a layer id and returns nothing.
double RawEditor::groupObjects(val ids) { return crossing::id_or_none(edit::group_objects(ed_.document_mut(), crossing::ids(ids))); }
void RawEditor::ungroupLayer(double layerId) { edit::ungroup_layer(ed_.document_mut(), crossing::id(layerId)); }

void RawEditor::setLayerVisible(double layerId, bool visible) {
  edit::set_layer_visible(ed_.document_mut(), crossing::id(layerId), visible);
}

void RawEditor::setLayerLocked(double layerId, bool locked) {
  edit::set_layer_locked(ed_.document_mut(), crossing::id(layerId), locked);
}

void RawEditor::setLayerName(double layerId, const std::string& name) {
  edit::set_layer_name(ed_.document_mut(), crossing::id(layerId), name);
}

void RawEditor::convertTextToPaths(double id) { edit::convert_text_to_paths(ed_.document_mut(), crossing::id(id)); }
void RawEditor::convertToPath(double id) { edit::convert_to_path(ed_.document_mut(), crossing::id(id)); }
// One object can become several, so the answer is a list of ids, unlike convertToPath, which
// returns nothing.
val RawEditor::breakApart(double id) { return crossing::f64_ids(edit::break_apart(ed_.document_mut(), crossing::id(id))); }
bool RawEditor::expandStroke(double id) { return edit::expand_stroke(ed_.document_mut(), crossing::id(id)); }
// Parses the path text before asking for the mutable document, so malformed data reports a message
// and leaves the object's present shape alone.
void RawEditor::setPathD(double id, const std::string& d) {
  auto path = edit::read_path_data(d);
  if (!path.ok()) return fail(path.message());
  edit::set_path(ed_.document_mut(), crossing::id(id), std::move(path).value());
}
std::uint32_t RawEditor::swapPaint(val ids) { return edit::swap_paint(ed_.document_mut(), crossing::ids(ids)); }

val RawEditor::arrayGrid(val ids, double rows, double columns, double gapX, double gapY) {
  return crossing::f64_ids(edit::array_grid(ed_.document_mut(), crossing::ids(ids), rows, columns, gapX, gapY));
}

val RawEditor::arrayCircle(val ids, double count, double diameter) {
  return crossing::f64_ids(edit::array_circle(ed_.document_mut(), crossing::ids(ids), count, diameter));
}

// The path is named by its own id, separate from the list of objects to repeat. Count and gap are
// both passed on, and how they combine is decided in edit::array_path.
val RawEditor::arrayPath(val ids, double pathId, double count, double gap, bool rotate) {
  return crossing::f64_ids(edit::array_path(ed_.document_mut(), crossing::ids(ids), crossing::id(pathId), count, gap, rotate));
}

// Node editing
void RawEditor::moveAnchor(double id, double subpath, double anchor, double x, double y) {
  // An anchor is addressed by object id, then subpath index, then anchor index. These are
  // positions and not lasting ids, so after an insertion, deletion, break or reversal a caller
  // should look them up again instead of reusing old ones.
  edit::move_anchor(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor), x, y);
}

void RawEditor::moveHandle(double id, double subpath, double anchor, const std::string& side, double x, double y,
                           bool mirror) {
  // Only the exact text "in" selects the incoming handle. Every other value, including "In" and an
  // empty string, becomes false and is treated as the outgoing one, with no error.
  edit::move_handle(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor), side == "in", x, y,
                    mirror);
}

void RawEditor::setAnchorSmooth(double id, double subpath, double anchor, bool smooth) {
  edit::set_anchor_smooth(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor), smooth);
}

// The third number is a segment index and not an anchor index, unlike in the neighbouring methods.
// When no anchor is inserted, small_or_none supplies the return value.
std::uint32_t RawEditor::insertAnchor(double id, double subpath, double segment) {
  return crossing::small_or_none(
      edit::insert_anchor(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(segment)));
}

void RawEditor::deleteAnchor(double id, double subpath, double anchor) {
  edit::delete_anchor(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor));
}

void RawEditor::breakAt(double id, double subpath, double anchor) {
  edit::break_at(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor));
}

// Both subpaths belong to the one object given by id, so this cannot connect two objects;
// joinPaths takes a list of ids for that. Each end is named by text and converted by
// end_from_text.
void RawEditor::joinEndpoints(double id, double subpathA, const std::string& endA, double subpathB,
                              const std::string& endB) {
  edit::join_endpoints(ed_.document_mut(), crossing::id(id), crossing::index(subpathA), edit::end_from_text(endA),
                       crossing::index(subpathB), edit::end_from_text(endB));
}

void RawEditor::reversePath(double id) { edit::reverse_path(ed_.document_mut(), crossing::id(id)); }
void RawEditor::reverseSubpath(double id, double subpath) {
  edit::reverse_subpath(ed_.document_mut(), crossing::id(id), crossing::index(subpath));
}
void RawEditor::toggleClosed(double id, double subpath) {
  edit::toggle_closed(ed_.document_mut(), crossing::id(id), crossing::index(subpath));
}
// Shares edit::align_handles with equalizeHandles. The last argument is the only difference: false
// here, true there, so a change to the shared function affects both commands.
void RawEditor::alignHandles(double id, double subpath, double anchor) {
  edit::align_handles(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor), false);
}
void RawEditor::equalizeHandles(double id, double subpath, double anchor) {
  edit::align_handles(ed_.document_mut(), crossing::id(id), crossing::index(subpath), crossing::index(anchor), true);
}

// Corners, booleans and shape operations
std::string RawEditor::objectCorners(double id) {
  // The result may be empty, in which case the caller gets an empty string rather than a JSON
  // record and must test for it before parsing.
  auto c = edit::object_corners(ed_.document(), crossing::id(id));
  return c ? edit::write_corners(*c) : std::string();
}
bool RawEditor::setObjectCorners(double id, double corners, double innerRatio) {
  return edit::set_object_corners(ed_.document_mut(), crossing::id(id), corners, innerRatio);
}
val RawEditor::cornerList(double id) { return crossing::f64(cutting::corner_list(ed_.document(), crossing::id(id))); }
// The corner list is flat, with two numbers for each corner, so half its length is the count: a
// list of 8 numbers means 4 corners. The list is computed afresh on every call, so a caller that
// already has cornerList can halve its length instead.
std::uint32_t RawEditor::cornerCount(double id) {
  return static_cast<std::uint32_t>(cutting::corner_list(ed_.document(), crossing::id(id)).size() / 2);
}
// Wraps a single corner as a list of one pair and uses the same cutting::shape_corners as
// filletCorners. That function returns how many corners it changed, so a count of 1 becomes true
// and 0 becomes false.
bool RawEditor::filletCorner(double id, double subpath, double anchor, double size) {
  return cutting::shape_corners(ed_.document_mut(), crossing::id(id), cutting::corner_pairs({subpath, anchor}),
                                corner::CornerStyle::round, size) > 0;
}
bool RawEditor::chamferCorner(double id, double subpath, double anchor, double size) {
  return cutting::shape_corners(ed_.document_mut(), crossing::id(id), cutting::corner_pairs({subpath, anchor}),
                                corner::CornerStyle::chamfer, size) > 0;
}
// Takes a flat list in which each corner is a subpath index followed by an anchor index. For
// example, 0, 2, 0, 5 names anchors 2 and 5 of subpath 0. The return value is the count from
// shape_corners, which can be compared with the number of pairs sent.
std::uint32_t RawEditor::filletCorners(double id, val pairs, double size) {
  return static_cast<std::uint32_t>(cutting::shape_corners(
      ed_.document_mut(), crossing::id(id), cutting::corner_pairs(crossing::numbers(pairs)), corner::CornerStyle::round, size));
}
// Differs from filletCorners only in the corner style, so a change to how pairs are read should be
// made to both.
std::uint32_t RawEditor::chamferCorners(double id, val pairs, double size) {
  return static_cast<std::uint32_t>(cutting::shape_corners(ed_.document_mut(), crossing::id(id),
                                                           cutting::corner_pairs(crossing::numbers(pairs)),
                                                           corner::CornerStyle::chamfer, size));
}
bool RawEditor::roundCorners(double id, double size) {
  return cutting::round_all_corners(ed_.document_mut(), crossing::id(id), size);
}
// The order of a and b should be kept as the caller gave it, since an operation such as
// subtraction depends on which shape comes first. The operation is chosen by text, and a call that
// makes no object is reported through id_or_none.
double RawEditor::booleanOp(double a, double b, const std::string& op) {
  return crossing::id_or_none(cutting::boolean_op(ed_.document_mut(), crossing::id(a), crossing::id(b), op));
}
double RawEditor::unionAll(val ids) {
  return crossing::id_or_none(cutting::union_all(ed_.document_mut(), crossing::ids(ids)));
}
bool RawEditor::weldSelf(double id) { return cutting::weld_self(ed_.document_mut(), crossing::id(id)); }
// The first four numbers are the two ends of the cut, packed into points here. The cut can produce
// several objects, so a list of ids comes back.
val RawEditor::knifeCut(double x0, double y0, double x1, double y1, val ids) {
  return crossing::f64_ids(cutting::knife_cut(ed_.document_mut(), {x0, y0}, {x1, y1}, crossing::ids(ids)));
}
// An empty string means there was no join result; otherwise the text is JSON. A caller must check
// for the empty case first, because an empty string does not parse as JSON.
std::string RawEditor::joinPaths(val ids, double tolerance) {
  auto joined = cutting::join_paths(ed_.document_mut(), crossing::ids(ids), tolerance);
  return joined ? cutting::joined_json(*joined) : std::string();
}
// Turns the limit into a whole count before using it. Zero, negative numbers and NaN all fail the
// comparison and give 0, while 300.7 becomes 300. The upper clamp comes before the cast because
// converting a double too large for size_t is undefined behaviour; 1e9 fits even where size_t has
// 32 bits, so infinity also ends up as 1e9.
val RawEditor::openEndpoints(double limit) {
  // Clamped here: the canvas asks for a few hundred.
  std::size_t n = limit > 0 ? static_cast<std::size_t>(std::min(limit, 1e9)) : 0;
  return crossing::f64(edit::open_endpoints(ed_.document(), n));
}

// Styles and effects
void RawEditor::setFill(double id, const std::string& color) { edit::set_fill(ed_.document_for(crossing::id(id)), crossing::id(id), color); }
void RawEditor::clearFill(double id) { edit::clear_fill(ed_.document_for(crossing::id(id)), crossing::id(id)); }

void RawEditor::setStroke(double id, const std::string& color, double width) {
  edit::set_stroke(ed_.document_for(crossing::id(id)), crossing::id(id), color, width);
}

void RawEditor::setStrokeColor(double id, const std::string& color) {
  edit::set_stroke_color(ed_.document_for(crossing::id(id)), crossing::id(id), color);
}

void RawEditor::setStrokeWidth(double id, double width) { edit::set_stroke_width(ed_.document_for(crossing::id(id)), crossing::id(id), width); }

void RawEditor::setStrokeAlign(double id, const std::string& align) {
  edit::set_stroke_align(ed_.document_for(crossing::id(id)), crossing::id(id), align);
}

// The dash lengths arrive as a JavaScript array and are converted to C++ numbers first. strokeDash
// gives them back as an array of doubles.
void RawEditor::setStrokeDash(double id, val lengths) {
  edit::set_stroke_dash(ed_.document_for(crossing::id(id)), crossing::id(id), crossing::numbers(lengths));
}

val RawEditor::strokeDash(double id) { return crossing::f64(edit::stroke_dash(ed_.document(), crossing::id(id))); }
void RawEditor::clearStroke(double id) { edit::clear_stroke(ed_.document_for(crossing::id(id)), crossing::id(id)); }

// The pointer refers to data held by the document, so it is turned into text at once and not kept.
// Null becomes an empty string.
std::string RawEditor::strokeProfile(double id) {
  const auto* profile = edit::stroke_profile(ed_.document(), crossing::id(id));
  return profile ? edit::write_profile(*profile) : std::string();
}

void RawEditor::clearStrokeProfile(double id) { edit::clear_stroke_profile(ed_.document_mut(), crossing::id(id)); }

// Subpath and t are passed as plain doubles, without the crossing::index conversion that the node
// methods use for their subpath. The stop in removeStrokeProfileStop is handled the same way.
void RawEditor::setStrokeProfileStop(double id, double subpath, double t, double width) {
  edit::set_stroke_profile_stop(ed_.document_mut(), crossing::id(id), subpath, t, width);
}

void RawEditor::removeStrokeProfileStop(double id, double stop) {
  edit::remove_stroke_profile_stop(ed_.document_mut(), crossing::id(id), stop);
}

std::string RawEditor::strokeProfileNearest(double id, double x, double y) {
  auto hit = edit::stroke_profile_nearest(ed_.document(), crossing::id(id), x, y);
  return hit ? edit::write_profile_hit(*hit) : std::string();
}

// Answers undefined when there is no such point, while shadowHandle answers with an empty array.
// Callers need a different test for each.
val RawEditor::strokeProfilePoint(double id, double subpath, double t) {
  auto p = edit::stroke_profile_point(ed_.document(), crossing::id(id), subpath, t);
  return p ? crossing::f64({p->x, p->y}) : val::undefined();
}

std::string RawEditor::objectArrow(double id) {
  const auto* arrow = edit::object_arrow(ed_.document(), crossing::id(id));
  return arrow ? edit::write_arrow(*arrow) : std::string();
}

bool RawEditor::setObjectArrow(double id, double length, double shaftWidth, double headLength, double headWidth,
                               double headAngle) {
  // The five sizes fill the arrow record by position. All are doubles, so changing their order
  // would compile and quietly produce a different arrow.
  return edit::set_object_arrow(ed_.document_mut(), crossing::id(id), {length, shaftWidth, headLength, headWidth, headAngle});
}

std::string RawEditor::objectShadow(double id) {
  // Two things are checked in order: that the object exists, then that it has a shadow. The order
  // matters because the shadow is read through the object pointer. Both cases give an empty
  // string, so a caller cannot tell a missing object from one without a shadow. The hatch, extrude
  // and plot getters work the same way.
  const auto* o = ed_.find(crossing::id(id));
  return o && o->shadow ? edit::write_shadow(*o->shadow) : std::string();
}

// A record that cannot be read returns false before the document is touched, so the object keeps
// its current shadow. False can also come from set_object_shadow itself, and only the first case
// reports a message here.
bool RawEditor::setObjectShadow(double id, const std::string& shadow) {
  auto read = edit::read_shadow(shadow);
  if (!read.ok()) return fail_record(read.message()), false;
  return edit::set_object_shadow(ed_.document_mut(), crossing::id(id), *read);
}

void RawEditor::clearObjectShadow(double id) { edit::clear_object_shadow(ed_.document_mut(), crossing::id(id)); }

bool RawEditor::setShadowKind(double id, const std::string& kind) {
  return edit::set_shadow_kind(ed_.document_mut(), crossing::id(id), kind);
}

// Gives the handle position as x and y, or an empty array when there is none. A dragged handle
// goes back through setShadowFromHandle, which takes the same two values.
val RawEditor::shadowHandle(double id) {
  auto p = edit::shadow_handle(ed_.document(), crossing::id(id));
  return p ? crossing::f64({p->x, p->y}) : crossing::f64({});
}

bool RawEditor::setShadowFromHandle(double id, double x, double y) {
  return edit::set_shadow_from_handle(ed_.document_mut(), crossing::id(id), x, y);
}

// Baking may produce nothing, so the id goes through id_or_none. bakeHatch follows the same form,
// while bakeExtrude returns a list because it can make more than one object.
double RawEditor::bakeShadow(double id) { return crossing::id_or_none(edit::bake_shadow(ed_.document_mut(), crossing::id(id))); }

std::string RawEditor::objectHatch(double id) {
  const auto* o = ed_.find(crossing::id(id));
  return o && o->hatch ? edit::write_hatch(*o->hatch) : std::string();
}

bool RawEditor::setObjectHatch(double id, const std::string& hatch) {
  auto read = edit::read_hatch(hatch);
  if (!read.ok()) return fail_record(read.message()), false;
  return edit::set_object_hatch(ed_.document_mut(), crossing::id(id), *read);
}

void RawEditor::clearObjectHatch(double id) { edit::clear_object_hatch(ed_.document_mut(), crossing::id(id)); }
std::uint32_t RawEditor::hatchLineCount(double id) { return edit::hatch_line_count(ed_.document(), crossing::id(id)); }
double RawEditor::bakeHatch(double id) { return crossing::id_or_none(edit::bake_hatch(ed_.document_mut(), crossing::id(id))); }

std::string RawEditor::objectExtrude(double id) {
  const auto* o = ed_.find(crossing::id(id));
  return o && o->extrude ? edit::write_extrude(*o->extrude) : std::string();
}

bool RawEditor::setObjectExtrude(double id, const std::string& extrude) {
  auto read = edit::read_extrude(extrude);
  if (!read.ok()) return fail_record(read.message()), false;
  return edit::set_object_extrude(ed_.document_mut(), crossing::id(id), *read);
}

void RawEditor::clearObjectExtrude(double id) { edit::clear_object_extrude(ed_.document_mut(), crossing::id(id)); }
// Passes the whole editor rather than its document, unlike bakeShadow and bakeHatch, so this
// operation can reach editor state beyond the document.
val RawEditor::bakeExtrude(double id) { return crossing::f64_ids(edit::bake_extrude(ed_, crossing::id(id))); }

std::string RawEditor::objectPlot(double id) {
  const auto* o = ed_.find(crossing::id(id));
  return o && o->plot ? edit::write_plot(*o->plot) : std::string();
}

void RawEditor::setObjectPlot(double id, const std::string& role, double force, double speed, double passes,
                              double head) {
  edit::set_object_plot(ed_.document_mut(), crossing::id(id), role, force, speed, passes, head);
}

void RawEditor::clearObjectPlot(double id) { edit::clear_object_plot(ed_.document_mut(), crossing::id(id)); }

// Cutting preparation

// Import and export
void RawEditor::loadSvg(const std::string& text, double dpi, bool fitArtboard, val fileName) {
  // Loaders receive the whole editor, not just its document. The file name is optional, so a
  // JavaScript caller may leave it out, and optional_text carries that absence across.
  auto status = imports::load_svg(ed_, text, dpi, fitArtboard, crossing::optional_text(fileName));
  if (!status.ok()) fail(status.message());
}

// Unlike loadSvg, this takes no resolution, artboard option or file name. The origin is handed
// over as text, without the JSON parsing that addImage does here.
void RawEditor::importSvgFragment(const std::string& text, const std::string& origin) {
  auto status = imports::import_svg_fragment(ed_, text, origin);
  if (!status.ok()) fail(status.message());
}

void RawEditor::loadDxf(const std::string& text, val fileName) {
  auto status = imports::load_dxf(ed_, text, crossing::optional_text(fileName));
  if (!status.ok()) fail(status.message());
}
void RawEditor::loadPdf(val bytes, val fileName) {
  // The result lives only inside the if statement, and just its failure message is used. On
  // success the details of what was imported are dropped, so callers learn of success by the
  // absence of an error.
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_pdf); !s.ok()) fail(s.message());
}
void RawEditor::loadEps(val bytes, val fileName) {
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_eps); !s.ok()) fail(s.message());
}
void RawEditor::loadAi(val bytes, val fileName) {
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_ai); !s.ok()) fail(s.message());
}
std::string RawEditor::toSvg(val ids) { return exports::to_svg(ed_.document(), crossing::ids(ids)); }

// The region is described by one corner position and a single size, so it has the same extent in
// both directions.
std::string RawEditor::toSvgRegion(val ids, double x, double y, double size) {
  return exports::to_svg_region(ed_.document(), crossing::ids(ids), x, y, size);
}

// PDF output is binary, so it is returned as bytes, as is STL. The SVG, EPS and DXF exports return
// strings. All of them read the document through document(), without asking for mutable access.
val RawEditor::toPdf(val ids) { return crossing::bytes(exports::to_pdf(ed_.document(), crossing::ids(ids))); }
std::string RawEditor::toEps(val ids) { return exports::to_eps(ed_.document(), crossing::ids(ids)); }
std::string RawEditor::toDxf(val ids) { return exports::to_dxf(ed_.document(), crossing::ids(ids)); }

val RawEditor::toStl(val ids, double depth) {
  return crossing::bytes(exports::to_stl(ed_.document(), crossing::ids(ids), depth));
}

// The preset is looked up by its text id, and an export that fails reports its message and returns
// an empty string. On success the text is moved out of the result, which saves copying a possibly
// large file.
std::string RawEditor::toPreset(val ids, const std::string& presetId) {
  auto text = exports::to_preset(ed_.document(), crossing::ids(ids), presetId);
  if (!text.ok()) {
    fail(text.message());
    return {};
  }
  return std::move(text).value();
}

