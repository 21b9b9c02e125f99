// The raw module the front end's facade wraps: records and bulk results as
// JSON text, id lists as Float64Array views (the facade copies them),
// optional ids as 2^53 - 1 and optional small numbers as 16,777,215.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zarvik-core/editor.h"
#include "zarvik-core/editor_records.h"
#include "zarvik-core/json.h"
#include "zarvik-core/model_json.h"
#include "zarvik-core/render_items.h"

namespace {

using emscripten::val;

constexpr double kNoneId = 9007199254740991.0;
constexpr unsigned kNoneSmall = 16777215;

val f64_view(const std::vector<double>& v) {
  // A view into the heap; copied into a fresh array before anything can grow it.
  val view = val(emscripten::typed_memory_view(v.size(), v.data()));
  return val::global("Float64Array").new_(view);
}

val f64_ids(const std::vector<std::uint64_t>& ids) {
  std::vector<double> v(ids.begin(), ids.end());
  return f64_view(v);
}

std::vector<std::uint64_t> ids_from(const val& list) {
  std::vector<std::uint64_t> out;
  auto nums = emscripten::convertJSArrayToNumberVector<double>(list);
  for (double d : nums) out.push_back(editor::id_from_double(d));
  return out;
}

val bounds(const std::optional<curve::Rect>& r) {
  if (!r) return val::undefined();
  return f64_view({r->x0, r->y0, r->x1, r->y1});
}

[[noreturn]] void throw_message(const std::string& message) { val(message).throw_(); }

std::string json_quote(const std::string& s) { return json::to_json_compact(s); }

void summary(std::string& out, const model::Object& o) {
  out += "{\"id\":" + std::to_string(o.id) + ",\"name\":" + json_quote(o.name) +
         ",\"visible\":" + (o.visible ? "true" : "false") + ",\"locked\":" + (o.locked ? "true" : "false") + "}";
}

class RawEditor {
 public:
  RawEditor(double w, double h) : ed_(w, h) {}
  double width() const { return ed_.width(); }
  double height() const { return ed_.height(); }
  void reset(double w, double h) { ed_.reset(w, h); }
  void setSize(double w, double h) { ed_.set_size(w, h); }
  val background() const {
    auto bg = ed_.background();
    return bg ? val(*bg) : val::undefined();
  }
  void setBackground(val text) {
    if (text.isUndefined() || text.isNull()) {
      ed_.set_background(std::nullopt);
    } else {
      ed_.set_background(text.as<std::string>());
    }
  }
  std::string toJson() const { return ed_.to_json(); }
  void loadJson(const std::string& text) {
    auto status = ed_.load_json(text);
    if (!status.ok()) throw_message(status.message());
  }
  unsigned activeSheet() const { return ed_.active_sheet(); }
  unsigned sheetCount() const { return ed_.sheet_count(); }
  std::string sheetNames() const { return json::to_json_compact(ed_.sheet_names()); }
  bool setActiveSheet(unsigned i) { return ed_.set_active_sheet(i); }
  unsigned addSheet(double w, double h) { return ed_.add_sheet(w, h); }
  unsigned duplicateSheet(unsigned i) {
    auto at = ed_.duplicate_sheet(i);
    return at ? *at : kNoneSmall;
  }
  bool removeSheet(unsigned i) { return ed_.remove_sheet(i); }
  bool renameSheet(unsigned i, const std::string& name) { return ed_.rename_sheet(i, name); }
  bool moveSheet(unsigned a, unsigned b) { return ed_.move_sheet(a, b); }
  val cameraPivot() const {
    auto p = ed_.camera_pivot();
    return f64_view({p.x, p.y});
  }
  void setCameraPivot(double x, double y) { ed_.set_camera_pivot(x, y); }
  void clearCameraPivot() { ed_.clear_camera_pivot(); }

  void commit() { ed_.commit(); }
  bool canUndo() const { return ed_.can_undo(); }
  bool canRedo() const { return ed_.can_redo(); }
  bool undo() { return ed_.undo(); }
  bool redo() { return ed_.redo(); }
  void beginPreview() { ed_.begin_preview(); }
  bool revertPreview() { return ed_.revert_preview(); }
  void endPreview(bool keep) { ed_.end_preview(keep); }

  val layerObjectIds(double id) const { return f64_ids(ed_.layer_object_ids(editor::id_from_double(id))); }
  double groupLayerOf(double id) const {
    auto g = ed_.group_layer_of(editor::id_from_double(id));
    return g ? static_cast<double>(*g) : kNoneId;
  }
  val objectBounds(double id) const { return bounds(ed_.object_bounds(editor::id_from_double(id))); }
  val selectionBounds(val ids) const { return bounds(ed_.selection_bounds(ids_from(ids))); }
  val objectCenters() const { return f64_view(ed_.object_centers()); }
  val objectTransform(double id) const {
    auto t = ed_.object_transform(editor::id_from_double(id));
    if (!t) return val::undefined();
    return f64_view(std::vector<double>(t->begin(), t->end()));
  }
  double objectOpacity(double id) const { return ed_.object_opacity(editor::id_from_double(id)); }
  bool isImage(double id) const { return ed_.is_image(editor::id_from_double(id)); }
  bool isCroppedImage(double id) const { return ed_.is_cropped_image(editor::id_from_double(id)); }
  bool isLocked(double id) const { return ed_.is_locked(editor::id_from_double(id)); }
  std::string documentColors() const {
    std::string out = "[";
    for (const auto& c : ed_.document_colors()) {
      if (out.size() > 1) out += ',';
      out += "{\"color\":" + json_quote(c.color) + ",\"fill\":" + std::to_string(c.fill) +
             ",\"stroke\":" + std::to_string(c.stroke) + "}";
    }
    return out + "]";
  }
  val objectsWithColor(const std::string& text) const { return f64_ids(ed_.objects_with_color(text)); }
  val objectsInRect(double x0, double y0, double x1, double y1, bool whole) const {
    return f64_ids(ed_.objects_in_rect(x0, y0, x1, y1, whole));
  }
  double hitTest(double x, double y, double tol) const {
    auto hit = ed_.hit_test(x, y, tol);
    return hit ? static_cast<double>(*hit) : kNoneId;
  }
  unsigned nodeCount(double id) const { return ed_.node_count(editor::id_from_double(id)); }
  std::string objectSummaries() const {
    std::string out = "[";
    for (const auto& layer : ed_.document().layers)
      for (const auto& o : layer.objects) {
        if (out.size() > 1) out += ',';
        summary(out, o);
      }
    return out + "]";
  }
  std::string layerTree() const {
    std::string out = "[";
    for (const auto& layer : ed_.document().layers) {
      if (out.size() > 1) out += ',';
      out += "{\"id\":" + std::to_string(layer.id) + ",\"name\":" + json_quote(layer.name) +
             ",\"visible\":" + (layer.visible ? "true" : "false") + ",\"locked\":" +
             (layer.locked ? "true" : "false") + ",\"isGroup\":" + (layer.is_group ? "true" : "false") +
             ",\"objects\":[";
      for (std::size_t i = 0; i < layer.objects.size(); ++i) {
        if (i) out += ',';
        summary(out, layer.objects[i]);
      }
      out += "]}";
    }
    return out + "]";
  }
  std::string renderItems() const { return render_items::render_items_json(ed_); }
  // "" for an unknown id: the facade reads it as absent.
  std::string objectRenderItem(double id) const {
    return render_items::object_render_item_json(ed_, editor::id_from_double(id)).value_or("");
  }
  val imageHref(const std::string& key) const {
    auto href = render_items::image_href(ed_, key);
    return href ? val(*href) : val::undefined();
  }

  val nodes(double id) const {
    auto subs = ed_.nodes(editor::id_from_double(id));
    return subs ? val(editor::nodes_json(*subs)) : val::undefined();
  }
  std::string textMeta(double id) const {
    const auto* meta = ed_.text_meta(editor::id_from_double(id));
    return meta ? editor::text_meta_json(*meta) : "";
  }
  std::string objectOrigin(double id) const {
    const auto* origin = ed_.object_origin(editor::id_from_double(id));
    return origin ? editor::origin_json(*origin) : "";
  }
  val objectPathDInLocalOf(double id, double frame) const {
    auto d = ed_.object_path_d_in_local_of(editor::id_from_double(id), editor::id_from_double(frame));
    return d ? val(*d) : val::undefined();
  }
  bool journalEnabled() const { return ed_.journal_enabled(); }
  void setJournalEnabled(bool on) { ed_.set_journal_enabled(on); }
  void clearJournal() { ed_.clear_journal(); }
  std::string journalSummary() const { return editor::journal_summary_json(ed_.journal_summary()); }
  double journalFrameDue() const {
    auto due = ed_.journal_frame_due();
    return due ? static_cast<double>(*due) : kNoneId;
  }
  bool addJournalFrame(double seq, const std::string& url) {
    return ed_.add_journal_frame(editor::id_from_double(seq), url);
  }
  std::string processReport(const std::string& title, const std::string& version, double now, val cover) const {
    if (cover.isUndefined() || cover.isNull()) return ed_.process_report(title, version, now, std::nullopt);
    return ed_.process_report(title, version, now, cover.as<std::string>());
  }

 private:
  editor::Editor ed_;
};

std::string core_version() { return "1.2.9"; }
std::string exportPresets() { return "[]"; }
std::string hatchPreview(const std::string&, double, double) { return ""; }
void start() { std::puts("zarvik engine ready"); }

}  // namespace

EMSCRIPTEN_BINDINGS(zarvik) {
  using emscripten::class_;
  using emscripten::function;
  function("core_version", &core_version);
  function("exportPresets", &exportPresets);
  function("hatchPreview", &hatchPreview);
  function("start", &start);
#define M(name) .function(#name, &RawEditor::name)
  class_<RawEditor>("Editor")
      .constructor<double, double>()
      .property("width", &RawEditor::width)
      .property("height", &RawEditor::height)
      M(reset) M(setSize) M(background) M(setBackground) M(toJson) M(loadJson) M(activeSheet)
      M(sheetCount) M(sheetNames) M(setActiveSheet) M(addSheet) M(duplicateSheet) M(removeSheet)
      M(renameSheet) M(moveSheet) M(cameraPivot) M(setCameraPivot) M(clearCameraPivot)
      M(commit) M(canUndo) M(canRedo) M(undo) M(redo) M(beginPreview) M(revertPreview) M(endPreview)
      M(layerObjectIds) M(groupLayerOf) M(objectBounds) M(selectionBounds) M(objectCenters)
      M(objectTransform) M(objectOpacity) M(isImage) M(isCroppedImage) M(isLocked) M(documentColors)
      M(objectsWithColor) M(objectsInRect) M(hitTest) M(nodeCount) M(renderItems) M(objectSummaries) M(layerTree)
      M(objectRenderItem) M(imageHref)
      M(nodes) M(textMeta) M(objectOrigin) M(objectPathDInLocalOf)
      M(journalEnabled) M(setJournalEnabled) M(clearJournal) M(journalSummary) M(journalFrameDue) M(addJournalFrame)
      M(processReport);
#undef M
}
