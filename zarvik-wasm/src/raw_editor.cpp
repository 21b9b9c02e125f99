// The document, history and query methods: editor::Editor's answers in the
// boundary's types.
#include "raw_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "crossing.h"
#include "zarvik-editor/editor/boundary.h"
#include "zarvik-editor/editor/editor_records.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/render/render_items.h"
#include "zarvik-core/base/siphash.h"

using emscripten::val;

namespace {

std::string quoted(const std::string& s) { return json::to_json_compact(s); }
// Gives the JSON words, since a bool appended to a string directly would go in as a character.
const char* flag(bool b) { return b ? "true" : "false"; }

// Appends `s` as a JSON string: plain printable ASCII as it stands (most
// names), anything else as the JSON writer quotes it. Lists of a hundred
// thousand layers are written in one answer, so nothing is made per name.
void append_quoted(std::string& out, const std::string& s) {
  // Bytes of 0x80 and above fail this test whether char is signed (they are below 0x20) or
  // unsigned (they are not below 0x7f), so a UTF-8 name such as "é" goes to the JSON writer.
  // Quotes and backslashes go there too, because they need escaping.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    out += quoted(s);
    return;
  }
  out += '"';
  out += s;
  out += '"';
}

void append_id(std::string& out, std::uint64_t id) {
  // The largest 64-bit id has 20 digits, so to_chars cannot run out of room and its error code
  // needs no check. It writes no terminating zero, which is why the append is bounded by the end
  // pointer.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  out.append(digits, end);
}

// Writes one object without a separator; the callers put the commas between.
void summary(std::string& out, const model::Object& o) {
  out += "{\"id\":";
  append_id(out, o.id);
  out += ",\"name\":";
  append_quoted(out, o.name);
  out += ",\"visible\":";
  out += flag(o.visible);
  out += ",\"locked\":";
  out += flag(o.locked);
  out += '}';
}

// The pieces `write` hands its sink, each copied into a byte array of its own.
template <class Write>
val pieces_of(Write write) {
  val chunks = val::array();
  val bytes = val::global("Uint8Array");
  write([&](std::string_view piece) {
    // The view is only a window on the module's memory, and the piece is promised only for the
    // length of this call. Building a new Uint8Array from the view copies the bytes, so pushing
    // the view itself would leave the page with chunks that change or go dead later.
    val view(emscripten::typed_memory_view(piece.size(), reinterpret_cast<const unsigned char*>(piece.data())));
    chunks.call<void>("push", bytes.new_(view));
  });
  return chunks;
}

}  // namespace

// Document, artboards and settings
void RawEditor::reset(double widthPx, double heightPx) { ed_.reset(widthPx, heightPx); }
void RawEditor::setSize(double widthPx, double heightPx) { ed_.set_size(widthPx, heightPx); }
val RawEditor::background() const { return crossing::text_or_undefined(ed_.background()); }
val RawEditor::importNote() const { return crossing::text_or_undefined(ed_.import_note()); }
void RawEditor::setBackground(val color) { ed_.set_background(crossing::optional_text(color)); }
// The answer is a view of bulk_, not a copy. The page must copy it before the next call that
// answers in bulk or releases it, since either one replaces the text underneath.
val RawEditor::toJson() const { return bulk(ed_.to_json()); }
// The indented or the compact text as a list of byte arrays of about a
// megabyte each, copied out as they are written: the engine never holds the
// whole text.
val RawEditor::toJsonChunks() const { return pieces_of([&](const auto& sink) { ed_.write_json(sink); }); }
val RawEditor::toJsonCompactChunks() const { return pieces_of([&](const auto& sink) { ed_.write_compact_json(sink); }); }
val RawEditor::toJsonCompact() const {
  releaseBulk();  // the text before is not held beside the new one
  return bulk(ed_.to_json(false));
}

// Starts a reading and drops the one before. Numbers count up from 1 and are not reused when a
// reading ends, so textSlice can tell an old reading from the current one.
double RawEditor::openTextSlices() {
  reading_ = ed_.read_text();
  return ++reading_number_;
}

val RawEditor::textSlice(double reading, double most) {
  if (reading != reading_number_) fail("That reading of the project text was replaced by a newer one.");
  // Two cases end in an empty slice. If openTextSlices has answered 1 and then 2, asking for
  // reading 1 also leaves a failure; asking for reading 2 after its last slice finds reading_
  // empty and leaves none, which is the normal end.
  if (reading != reading_number_ || !reading_) {
    releaseBulk();
    return crossing::text_view(bulk_);
  }
  // The range is checked before the cast, because converting NaN, a negative number or one too
  // large for size_t is undefined. A fraction is cut off, so 2.9 gives 2, and a request outside
  // the range gives 1.
  const std::size_t limit = most >= 1 && most < 4294967296.0 ? static_cast<std::size_t>(most) : 1;
  // The slice is the bulk answer, copied by the page before its next call;
  // a finished reading lets its texts go at once.
  bulk_ = reading_->next(limit);
  // bulk_ is a string of its own, so the reading can be dropped before the view of the slice is
  // returned.
  if (reading_->done()) reading_.reset();
  return crossing::text_view(bulk_);
}

void RawEditor::loadJson(const std::string& text) {
  auto status = ed_.load_json(text);
  // The method returns nothing, so the page learns of a failed load only by calling takeError.
  if (!status.ok()) fail(status.message());
}

void RawEditor::loadJsonBytes(val bytes) {
  auto status = ed_.load_json(crossing::byte_text(bytes));
  if (!status.ok()) fail(status.message());
}

// First step of the sliced load: continueLoad is then called until it answers true, or cancelLoad
// gives it up. A failure to begin shows only in takeError.
void RawEditor::beginLoadBytes(val bytes) {
  auto status = ed_.begin_load(crossing::byte_text(bytes));
  if (!status.ok()) fail(status.message());
}

bool RawEditor::continueLoad(double budget) {
  // Infinity and NaN become 1073741824, the upper bound; NaN would pass through clamp unchanged
  // and make the cast below undefined. Zero and negative budgets become 1, so no step is asked to
  // read nothing.
  const double bytes = std::isfinite(budget) ? std::clamp(budget, 1.0, 1073741824.0) : 1073741824.0;
  auto step = ed_.continue_load(static_cast<std::size_t>(bytes));
  if (step.ok()) return step.value();
  fail(step.message());
  // False also means that the load is not finished yet. A caller must look at takeError to tell
  // the two apart, or it would go on asking after a failure.
  return false;
}

void RawEditor::cancelLoad() { ed_.cancel_load(); }

std::uint32_t RawEditor::activeSheet() const { return ed_.active_sheet(); }
std::uint32_t RawEditor::sheetCount() const { return ed_.sheet_count(); }
std::string RawEditor::sheetNames() const { return json::to_json_compact(ed_.sheet_names()); }
// Sheets are addressed by position, so an index the page has kept may mean another sheet after
// removeSheet or moveSheet.
bool RawEditor::setActiveSheet(double index) { return ed_.set_active_sheet(crossing::index(index)); }
std::uint32_t RawEditor::addSheet(double widthPx, double heightPx) { return ed_.add_sheet(widthPx, heightPx); }

std::uint32_t RawEditor::duplicateSheet(double index) {
  return crossing::small_or_none(ed_.duplicate_sheet(crossing::index(index)));
}

bool RawEditor::removeSheet(double index) { return ed_.remove_sheet(crossing::index(index)); }

bool RawEditor::renameSheet(double index, const std::string& name) {
  return ed_.rename_sheet(crossing::index(index), name);
}

bool RawEditor::moveSheet(double from, double to) {
  return ed_.move_sheet(crossing::index(from), crossing::index(to));
}

std::string RawEditor::view() const { return boundary::write_view(ed_.view()); }
void RawEditor::setView(const std::string& view) {
  // The text is read completely before the editor is touched, so an unreadable view leaves the
  // present one in place and is reported as a bad record.
  auto read = boundary::read_view(view);
  if (read.ok()) ed_.set_view(std::move(read).value()); else fail_record(read.message());
}
std::string RawEditor::settings() const { return boundary::write_settings(ed_.settings()); }

void RawEditor::setSettings(const std::string& settings) {
  // Handled as in setView: settings that cannot be read change nothing.
  auto read = boundary::read_settings(settings);
  if (read.ok()) ed_.set_settings(std::move(read).value()); else fail_record(read.message());
}

val RawEditor::cameraPivot() const {
  auto p = ed_.camera_pivot();
  return crossing::f64({p.x, p.y});
}

void RawEditor::setCameraPivot(double x, double y) { ed_.set_camera_pivot(x, y); }
void RawEditor::clearCameraPivot() { ed_.clear_camera_pivot(); }

// History and preview
void RawEditor::commit() { ed_.commit(); }
bool RawEditor::canUndo() const { return ed_.can_undo(); }
bool RawEditor::canRedo() const { return ed_.can_redo(); }
bool RawEditor::undo() { return ed_.undo(); }
bool RawEditor::redo() { return ed_.redo(); }
void RawEditor::beginPreview() { ed_.begin_preview(); }
bool RawEditor::revertPreview() { return ed_.revert_preview(); }
void RawEditor::endPreview(bool keep) { ed_.end_preview(keep); }

// Queries
val RawEditor::renderItems() const { return bulk_array(render_items::render_items_json(ed_)); }
// The answer is worked out against delivered_, the record of what the page was given. The page
// must therefore apply each answer in turn; one it drops is not made good by the next.
val RawEditor::renderItemsDelta() { return bulk_array(render_items::render_items_delta_json(ed_, delivered_)); }
// Shares delivered_ with renderItemsDelta, so the two calls work from the same record of what the
// page holds.
val RawEditor::renderItemsDeltaPart(double most) {
  return bulk_array(render_items::render_items_delta_part_json(ed_, delivered_, crossing::index(most)));
}

// "" for an unknown id: the facade reads it as absent.
std::string RawEditor::objectRenderItem(double id) const {
  return render_items::object_render_item_json(ed_, crossing::id(id)).value_or("");
}

val RawEditor::objectSummaries() const {
  std::string out = "[";
  for (const auto& layer : ed_.document().layers)
    for (const auto& o : layer.objects) {
      // The opening bracket makes the length 1, so a longer text means that an object has been
      // written. This holds across layers, where an index would not: if the first layer is empty,
      // the first object of the second still gets no comma.
      if (out.size() > 1) out += ',';
      summary(out, o);
    }
  out += ']';
  return bulk_array(std::move(out));
}

val RawEditor::objectSummariesOf(val ids) const {
  std::string out = "[";
  for (std::uint64_t id : crossing::ids(ids)) {
    const auto* o = ed_.find(id);
    // Unknown ids are left out without a failure or a gap, so the answer may be shorter than the
    // list asked for. The page has to match entries by their id, not by position.
    if (!o) continue;
    if (out.size() > 1) out += ',';
    summary(out, *o);
  }
  out += ']';
  return bulk_array(std::move(out));
}

val RawEditor::layerTree() const {
  std::string out = "[";
  const auto& layers = ed_.document().layers;
  std::size_t objects = 0;
  for (const auto& layer : layers) objects += layer.objects.size();
  // A guess that saves repeated growth, not a limit. Three layers with 100 objects reserve 2 + 288
  // + 6400 = 6690 bytes. A visible, unlocked object with a one-digit id and no name takes 48
  // bytes, so 64 leaves some room for the name; longer names just make the string grow.
  out.reserve(2 + layers.size() * 96 + objects * 64);
  for (const auto& layer : layers) {
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    append_id(out, layer.id);
    out += ",\"name\":";
    append_quoted(out, layer.name);
    out += ",\"visible\":";
    out += flag(layer.visible);
    out += ",\"locked\":";
    out += flag(layer.locked);
    out += ",\"isGroup\":";
    out += flag(layer.is_group);
    out += ",\"objects\":[";
    for (std::size_t i = 0; i < layer.objects.size(); ++i) {
      // Each layer has an object array of its own, so the index decides the comma here; the length
      // of out would not do, as it already holds the layer's fields.
      if (i) out += ',';
      summary(out, layer.objects[i]);
    }
    out += "]}";
  }
  out += ']';
  return bulk_array(std::move(out));
}

// A digest of everything layerTree writes: the Objects panel reads the
// tree again only when it differs (an edit of geometry or paint leaves it).
double RawEditor::layerTreeStamp() const {
  // The hash takes the fields in the order layerTree writes them. A field added to layerTree or
  // summary must be added here as well, or the panel would keep an old tree after that field
  // changed. Equal stamps make equal trees very likely, not certain.
  siphash::Hasher h;
  for (const auto& layer : ed_.document().layers) {
    h.write_u64(layer.id);
    h.write(layer.name);
    h.write_u8(layer.visible);
    h.write_u8(layer.locked);
    h.write_u8(layer.is_group);
    // The count goes in ahead of the objects, so the hashed bytes also say where this layer's
    // objects stop and the next layer starts.
    h.write_u64(layer.objects.size());
    for (const auto& o : layer.objects) {
      h.write_u64(o.id);
      h.write_u64(o.name.size());
      h.write(o.name);
      h.write_u8(o.visible);
      h.write_u8(o.locked);
    }
  }
  // Within the integers a double holds exactly.
  return static_cast<double>(h.finish() >> 11);
}

val RawEditor::layerObjectIds(double layerId) const {
  return crossing::f64_ids(ed_.layer_object_ids(crossing::id(layerId)));
}

double RawEditor::groupLayerOf(double id) const { return crossing::id_or_none(ed_.group_layer_of(crossing::id(id))); }
val RawEditor::objectBounds(double id) const { return crossing::bounds(ed_.object_bounds(crossing::id(id))); }
val RawEditor::selectionBounds(val ids) const { return crossing::bounds(ed_.selection_bounds(crossing::ids(ids))); }
val RawEditor::objectCenters() const { return crossing::f64(ed_.object_centers()); }
double RawEditor::changeStamp() const { return static_cast<double>(ed_.change_stamp()); }
val RawEditor::changedSince(double stamp) const {
  // Written as a negation so that NaN is refused too. Both bounds are checked before the cast to
  // an unsigned integer, which would be undefined for a negative stamp.
  if (!(stamp >= 0) || stamp > crossing::kNoneId) return val::undefined();
  const auto changed = ed_.changed_since(static_cast<std::uint64_t>(stamp));
  // Undefined means that the editor gave no list for this stamp, which is not the same as an empty
  // array, the answer when nothing changed.
  return changed ? crossing::f64_ids(*changed) : val::undefined();
}
val RawEditor::objectFacts(val ids) const { return crossing::f64(ed_.object_facts(crossing::ids(ids))); }

val RawEditor::objectTransform(double id) const {
  auto t = ed_.object_transform(crossing::id(id));
  // Undefined tells the page that there is no transform to read, so it cannot be mistaken for an
  // array of numbers.
  if (!t) return val::undefined();
  return crossing::f64(std::vector<double>(t->begin(), t->end()));
}

double RawEditor::objectOpacity(double id) const { return ed_.object_opacity(crossing::id(id)); }

// "" when the object has none: the facade reads it as absent.
std::string RawEditor::objectOrigin(double id) const {
  // The pointer is borrowed from the editor and may be null; it is turned into text at once and
  // not kept. textMeta works the same way.
  const auto* origin = ed_.object_origin(crossing::id(id));
  return origin ? editor::origin_json(*origin) : std::string();
}

std::string RawEditor::textMeta(double id) const {
  const auto* meta = ed_.text_meta(crossing::id(id));
  return meta ? editor::text_meta_json(*meta) : std::string();
}

val RawEditor::nodes(double id) const {
  auto subpaths = ed_.nodes(crossing::id(id));
  // An object without nodes to give answers an empty list, not undefined, so the page can loop
  // over it unchecked. nodesPacked does the same with an empty number array.
  return bulk_array(subpaths ? editor::nodes_json(*subpaths) : "[]");
}

val RawEditor::nodesPacked(double id) const {
  auto subpaths = ed_.nodes(crossing::id(id));
  return crossing::f64(subpaths ? editor::nodes_packed(*subpaths) : std::vector<double>());
}

val RawEditor::objectPathDInLocalOf(double id, double frameId) const {
  return crossing::text_or_undefined(ed_.object_path_d_in_local_of(crossing::id(id), crossing::id(frameId)));
}

// Process record
bool RawEditor::journalEnabled() { return ed_.journal_enabled(); }
void RawEditor::setJournalEnabled(bool on) { ed_.set_journal_enabled(on); }
void RawEditor::clearJournal() { ed_.clear_journal(); }
std::string RawEditor::journalSummary() { return editor::journal_summary_json(ed_.journal_summary()); }
double RawEditor::journalFrameDue() { return crossing::id_or_none(ed_.journal_frame_due()); }
bool RawEditor::addJournalFrame(double entry, const std::string& jpegDataUrl) {
  return ed_.add_journal_frame(crossing::id(entry), jpegDataUrl);
}
val RawEditor::processReport(const std::string& title, const std::string& appVersion, double timeMs,
                             val cover) {
  // The report takes the place of the last bulk answer, so an earlier project text must have been
  // copied by then.
  return bulk(ed_.process_report(title, appVersion, timeMs, crossing::optional_text(cover)));
}

bool RawEditor::isImage(double id) const { return ed_.is_image(crossing::id(id)); }
bool RawEditor::isCroppedImage(double id) const { return ed_.is_cropped_image(crossing::id(id)); }
bool RawEditor::isLocked(double id) const { return ed_.is_locked(crossing::id(id)); }

// The ids, in their order, of objects that exist and are not locked.
val RawEditor::usableIds(val ids) const {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : crossing::ids(ids))
    if (ed_.find(id) && !ed_.is_locked(id)) out.push_back(id);
  return crossing::f64_ids(out);
}
val RawEditor::imageHref(const std::string& key) const {
  return crossing::text_or_undefined(render_items::image_href(ed_, key));
}

std::string RawEditor::documentColors() const {
  std::string out = "[";
  // Returned as a string of its own, not through bulk_, so the last bulk answer stays valid. A
  // document without colours gives "[]".
  for (const auto& c : ed_.document_colors()) {
    if (out.size() > 1) out += ',';
    // The colour goes through the JSON writer because it is text that may need escaping; the fill
    // and stroke values are written as bare numbers.
    out += "{\"color\":" + quoted(c.color) + ",\"fill\":" + std::to_string(c.fill) +
           ",\"stroke\":" + std::to_string(c.stroke) + "}";
  }
  return out + "]";
}

val RawEditor::objectsWithColor(const std::string& color) const {
  return crossing::f64_ids(ed_.objects_with_color(color));
}

val RawEditor::objectsInRect(double x0, double y0, double x1, double y1, bool whole) const {
  return crossing::f64_ids(ed_.objects_in_rect(x0, y0, x1, y1, whole));
}

double RawEditor::hitTest(double x, double y, double tolerance) const {
  // The return type is a plain number, so a miss cannot be undefined: id_or_none turns it into a
  // number that stands for no object, and the page must test for that before using the id.
  return crossing::id_or_none(ed_.hit_test(x, y, tolerance));
}

std::uint32_t RawEditor::nodeCount(double id) const { return ed_.node_count(crossing::id(id)); }
