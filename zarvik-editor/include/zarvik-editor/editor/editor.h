#pragma once
// The editor engine's core: one live project (artboards, the live document
// of the active one, per-artboard undo history, the preview copy, view and
// document settings). Plain values in and out; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-editor/editor/history.h"
#include "zarvik-editor/editor/text_reading.h"
#include "zarvik-core/model/journal.h"
#include "zarvik-core/model/project.h"
#include "zarvik-core/base/result.h"

namespace editor {

struct Artboard {
  std::string name;
  std::string doc_json;  // stale while the artboard is active
  History history;
};

struct ColorUse {
  std::string color;  // "#rrggbb" or "#rrggbbaa"
  std::uint32_t fill = 0;
  std::uint32_t stroke = 0;
};

// Ids cross as doubles: truncated, saturated at the ends, NaN as 0.
std::uint64_t id_from_double(double v);

// Opening a project keeps its document and the document's text, each about
// the size of the project text, beside the text itself, and the heap must
// find room for them between what earlier work left free: whether three
// times the text fits in `room` bytes with a margin to work in. Opening refuses a project that
// does not fit the room the heap may still grow into (unbounded natively)
// with kNeedsMoreMemory, rather than running out of memory half way.
bool opening_fits(std::size_t text_bytes, std::size_t room);
inline constexpr std::string_view kNeedsMoreMemory =
    "This file could not be imported: it needs more memory than the importer allows.";
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", surrounding white space ignored.
std::optional<model::Color> parse_color(std::string_view text);
// "#rrggbb" when opaque, else "#rrggbbaa".
std::string color_text(const model::Color& c);
// The compact text undo snapshots are made of.
std::string snapshot(const model::Document& doc);

// Milliseconds since 1970-01-01 UTC; the process record's clock.
using Clock = std::function<std::uint64_t()>;
std::uint64_t system_clock_ms();

class Editor {
 public:
  Editor(double width, double height);

  // Document and artboards.
  double width() const { return doc_.width; }
  double height() const { return doc_.height; }
  void reset(double width, double height);
  void set_size(double width, double height);
  std::optional<std::string> background() const;
  void set_background(std::optional<std::string_view> text);
  // The project text: indented as the project file is written, or compact
  // (the same project in fewer bytes, for the engine's own hand-offs).
  std::string to_json(bool pretty = true) const;
  // The indented text handed to `sink` in pieces of about a megabyte, so a
  // large project's text is never held whole.
  void write_json(const std::function<void(std::string_view)>& sink) const;
  // The compact text handed to `sink` in pieces of about a megabyte.
  void write_compact_json(const std::function<void(std::string_view)>& sink) const;
  // The compact text as it stands now, to be taken in slices (see
  // text_reading.h); to_json(false) is the same text whole.
  TextReading read_text() const;
  kv::Status load_json(std::string_view text);
  // The same load a slice at a time, so that a page can read a large project
  // between its other work: `begin_load` takes the text, and each
  // `continue_load` reads about `budget` bytes more of it, answering true
  // once the project is live as load_json would have made it. Until then the
  // editor is as it was; a failure (load_json's sentence) ends the load and
  // leaves it so, as does `cancel_load`. A text the slices do not suit (a
  // small one, the older form, one with a fault) is read whole by the first
  // `continue_load` that meets it.
  kv::Status begin_load(std::string text);
  kv::Result<bool> continue_load(std::size_t budget);
  void cancel_load() { loading_.reset(); }
  bool loading() const { return loading_ != nullptr; }
  // Every importer's last step: the documents become artboards "Artboard 1",
  // "Artboard 2" ... with fresh histories, the first active, the view at its
  // defaults and the process record emptied; document settings stay. An
  // empty list changes nothing and answers false, so a failed import that
  // built nothing cannot blank the project.
  bool replace_project(std::vector<model::Document> documents);
  // The sentence an importer leaves for the user beside a successful import
  // (the file was read only in part); cleared by the next project it loads.
  const std::optional<std::string>& import_note() const { return import_note_; }
  void set_import_note(std::optional<std::string> note) { import_note_ = std::move(note); }
  std::uint32_t active_sheet() const { return static_cast<std::uint32_t>(active_); }
  std::uint32_t sheet_count() const { return static_cast<std::uint32_t>(sheets_.size()); }
  std::vector<std::string> sheet_names() const;
  bool set_active_sheet(std::uint32_t index);
  std::uint32_t add_sheet(double width, double height);
  std::optional<std::uint32_t> duplicate_sheet(std::uint32_t index);
  bool remove_sheet(std::uint32_t index);
  bool rename_sheet(std::uint32_t index, std::string_view name);
  bool move_sheet(std::uint32_t from, std::uint32_t to);
  const model::ViewSettings& view() const { return view_; }
  void set_view(model::ViewSettings view) { view_ = std::move(view); }
  const model::DocSettings& settings() const { return settings_; }
  void set_settings(model::DocSettings settings) { settings_ = std::move(settings); }
  curve::Point camera_pivot() const;
  void set_camera_pivot(double x, double y);
  void clear_camera_pivot() { view_.cam_pivot.reset(); }

  // An editor that reads one file only to hand its project text on (an
  // import worker's) keeps no undo steps: a commit writes nothing, and the
  // compact text is written from the document when it is asked for.
  void keep_no_history();
  bool keeps_history() const { return keeps_history_; }

  // History and preview.
  void commit();
  bool can_undo() const { return history_.position > 0; }
  bool can_redo() const { return history_.position + 1 < history_.snapshots.size(); }
  bool undo();
  bool redo();
  void begin_preview();
  bool revert_preview();
  void end_preview(bool keep);
  std::size_t history_size() const { return history_.snapshots.size(); }
  // The bytes the history holds beyond the live document's text.
  std::size_t history_bytes() const;

  // Queries on the live document.
  const model::Document& document() const { return doc_; }
  // The live document for any edit; counts as a change of every object.
  model::Document& document_mut() {
    changed_all();
    return doc_;
  }
  // The live document for an edit that changes object `id` alone: its own
  // members, never its id, its place or anything else of the document. A
  // commit after such edits writes only those objects again.
  model::Document& document_for(std::uint64_t id);
  // Counts the ways into the live document taken so far (both above, and
  // the editor's own loads, undos and previews).
  std::uint64_t change_stamp() const { return stamp_; }
  // The ids of the objects changed since `stamp`, each once, in the order
  // first changed; none when that is not known (a change of everything, or
  // a stamp older than the record keeps).
  std::optional<std::vector<std::uint64_t>> changed_since(std::uint64_t stamp) const;
  const model::Object* find(std::uint64_t id) const;
  const model::Layer* layer_of(std::uint64_t id) const;
  std::vector<std::uint64_t> layer_object_ids(std::uint64_t layer_id) const;
  std::optional<std::uint64_t> group_layer_of(std::uint64_t id) const;
  std::optional<curve::Rect> object_bounds(std::uint64_t id) const;
  std::optional<curve::Rect> selection_bounds(const std::vector<std::uint64_t>& ids) const;
  std::vector<double> object_centers() const;
  // What the canvas keeps of each of `ids`: the id; 1 and the centre x, y,
  // width and height of its outline's box as object_centers gives them, 0
  // and four zeros for an object without a box, or -1 and four zeros for
  // an unknown id; then the count of its loose ends as open_endpoints
  // lists them and their x, y.
  std::vector<double> object_facts(const std::vector<std::uint64_t>& ids) const;
  std::optional<model::Transform> object_transform(std::uint64_t id) const;
  double object_opacity(std::uint64_t id) const;
  bool is_image(std::uint64_t id) const;
  bool is_cropped_image(std::uint64_t id) const;
  bool is_locked(std::uint64_t id) const;
  std::vector<ColorUse> document_colors() const;
  std::vector<std::uint64_t> objects_with_color(std::string_view text) const;
  std::vector<std::uint64_t> objects_in_rect(double x0, double y0, double x1, double y1, bool whole) const;
  std::optional<std::uint64_t> hit_test(double x, double y, double tolerance) const;
  std::uint32_t node_count(std::uint64_t id) const;
  // The geometry's subpaths (primitives converted); none for an unknown id.
  std::optional<std::vector<model::SubPath>> nodes(std::uint64_t id) const;
  const model::TextMeta* text_meta(std::uint64_t id) const;
  const model::Origin* object_origin(std::uint64_t id) const;
  // The world outline of `id` in the frame of `frame_id` as path data; none
  // for an unknown id, an empty outline or a frame without an inverse.
  std::optional<std::string> object_path_d_in_local_of(std::uint64_t id, std::uint64_t frame_id) const;

  // The live document's snapshot; the text of objects unchanged since the
  // last one is reused, so it equals snapshot(document()) byte for byte.
  std::string snapshot_text() const;

  // Process record.
  const model::Journal& journal() const { return journal_; }
  bool journal_enabled() const { return journal_.enabled; }
  void set_journal_enabled(bool on);
  void clear_journal();
  journal::Summary journal_summary() const { return journal::summarize(journal_); }
  std::optional<std::uint64_t> journal_frame_due() const;
  bool add_journal_frame(std::uint64_t seq, std::string_view data_url);
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  // The process report over every artboard; the cover is shown only when it
  // is an image data URL.
  std::string process_report(std::string_view title, std::string_view version, double now_ms,
                             std::optional<std::string_view> cover) const;

 private:
  std::optional<std::string> import_note_;
  using Fingerprints = std::unordered_map<std::uint64_t, std::uint64_t>;
  struct CachedText {
    // The object the text was written from; for a large embedded image
    // without its data URL, which the text then holds at `href_at`. None
    // for a text taken from a project as it was read (checked then to be
    // what the object writes): a copy of every object of a large project
    // would cost as much again as the document, so the object is written
    // and compared with the text the first time it is asked for instead.
    std::shared_ptr<const model::Object> object;
    std::size_t href_at = 0;  // 0: the object is kept whole
    PieceRef text;
    std::uint64_t pass = 0;
    std::optional<std::uint64_t> print;  // fingerprint of `text`, once asked for
  };

  struct Loading;
  // The read project goes live; `texts` holds, by index, the artboards' texts
  // when they are written already (else each is written here), and `first`
  // the live artboard's first step when it is made already.
  void adopt(model::Project project, std::vector<std::string> texts, std::optional<Snapshot> first = std::nullopt);
  void stash();
  // The compact text (without `sink`), or the indented text handed to `sink`.
  std::string write_json(bool pretty, const std::function<void(std::string_view)>& sink) const;
  // The history's first step, written from the live document (none
  // without a history).
  void first_step();
  // Makes the history's step at `position` live (an undo or a redo).
  bool go_to_step(std::size_t position, model::EntryKind kind);
  void activate(std::size_t index);
  void read_into_live(const std::string& text);
  std::string free_artboard_name() const;
  PieceRef piece(std::string text) const;
  PieceRef object_text(const model::Object& o) const;
  // The same, taken from the `size` bytes of `source` at `at` (the text the
  // object was read from) where they are that text.
  PieceRef object_text(const model::Object& o, const SharedText& source, std::size_t at, std::size_t size) const;
  // The layer's text up to its objects, after the end of the layer before
  // unless it is the first.
  PieceRef layer_opening(const model::Layer& layer, bool first) const;
  PieceRef layer_opening(const model::Layer& layer, bool first, const SharedText& source, std::size_t at,
                         std::size_t size) const;
  // The pieces before a document's first layer opening, between its
  // objects, and after its last layer.
  PieceRef doc_head(const model::Document& doc) const;
  PieceRef comma() const;
  PieceRef doc_tail(const model::Document& doc) const;
  // Lets the kept texts of objects and layers not met in this pass go.
  void sweep_texts() const;
  // `kept` when it holds `text`, else a new piece of it, kept from now on.
  PieceRef kept_piece(PieceRef& kept, std::string text) const;
  // The live snapshot: as the current step with the changed objects' texts
  // put in where the record tells them, else written whole.
  Snapshot write_snapshot() const;
  // The project's own fields, in a record without its sheets.
  model::Project project_fields() const;
  Snapshot write_whole_snapshot() const;
  // Grows the kept texts by id once for a document about to be written whole.
  void reserve_texts(const model::Document& doc) const;
  // Writes `o`'s text into its cache entry.
  void write_text(CachedText& c, const model::Object& o) const;
  // The live snapshot as the history's current step with the objects
  // changed since it was written put in again; false when that cannot be
  // told (the snapshot is then written whole).
  bool write_changes(Snapshot& out) const;
  void changed_all() { all_at_ = ++stamp_; }
  void changed_object(std::uint64_t id);
  Fingerprints fingerprints() const;
  // Appends an entry of this kind while recording; `snap` is the live
  // snapshot.
  void note(model::EntryKind kind, const Snapshot& snap);

  model::Document doc_;
  bool keeps_history_ = true;
  History history_;
  std::vector<Artboard> sheets_;
  std::size_t active_ = 0;
  std::optional<model::Document> preview_;
  model::ViewSettings view_;
  model::DocSettings settings_;
  model::Journal journal_;
  Fingerprints baseline_;  // per object at the last note, while recording
  Clock clock_ = system_clock_ms;
  mutable std::unordered_map<std::uint64_t, CachedText> texts_;
  mutable std::uint64_t text_pass_ = 0;
  struct CachedLayer {
    bool first = false;
    std::string name;
    bool visible = true, locked = false;
    double opacity = 1.0;
    bool is_group = false;
    PieceRef text;
    std::uint64_t pass = 0;
  };
  // Keeps `text` as the layer's opening in `c` (its entry, `fresh` when new),
  // unless a layer of its id was met in this pass already, whose text stays.
  PieceRef keep_opening(CachedLayer& c, bool fresh, const model::Layer& layer, bool first, PieceRef text) const;
  mutable std::unordered_map<std::uint64_t, CachedLayer> layer_texts_;
  mutable std::vector<PieceRef> shared_id_texts_;  // a pass's texts of repeated ids
  mutable PieceRef doc_head_, doc_tail_, comma_;
  // The record of changes: the stamp of the last change of everything and
  // the object changes since (a bounded list; `log_from_` is the stamp
  // before its oldest entry).
  std::uint64_t stamp_ = 0;
  std::uint64_t all_at_ = 0;
  std::uint64_t log_from_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> changes_;  // stamp, object id
  // The stamp at which the history's current step was written from the
  // live document; none while that step is not known to be such a text.
  std::optional<std::uint64_t> step_at_;
  // What every piece of this editor's texts and history holds.
  std::shared_ptr<PieceLedger> ledger_ = std::make_shared<PieceLedger>();
  std::shared_ptr<Loading> loading_;  // a load under way
};

}  // namespace editor
