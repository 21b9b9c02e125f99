/*
 * Holds an open project: its artboards, undo history, preview and settings. Only the active
 * artboard is a live document, in doc_; the others wait in sheets_ as JSON text with their own
 * histories. Switching artboards, or adding, removing or moving them, runs in a fixed order: stash
 * writes the live one back to its entry, the list changes, and activate reads an entry into doc_.
 * commit records the live document as a step, which undo and redo read back. step_at_ is set only
 * while the current step was written from the live document, not read from text.
 */
#include "zarvik-editor/editor/editor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/base/numeric.h"
#include "editor/loading.h"
#include "editor/text_safe.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#include <malloc.h>
#endif

namespace editor {
namespace {

model::Document empty_document(double width, double height) {
  model::Document doc;
  // A width or height that is not finite becomes 0, since such a number could not be read back
  // from the project's text.
  doc.width = std::isfinite(width) ? width : 0.0;
  doc.height = std::isfinite(height) ? height : 0.0;
  doc.background = model::kWhite;
  doc.next_id = 1;
  return doc;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes the heap may still hand out: up to its largest size, less what is in use.
std::size_t heap_room() {
#ifdef __EMSCRIPTEN__
  const std::size_t most = emscripten_get_heap_max();
  const struct mallinfo m = mallinfo();
  // A signed 32-bit count turns negative past 2 GiB; going through unsigned gives the true amount
  // again.
  const std::size_t used = static_cast<unsigned>(m.uordblks);
  return most > used ? most - used : 0;
#else
  // Elsewhere no limit is known, so opening_fits passes any text of realistic size.
  return std::numeric_limits<std::size_t>::max();
#endif
}

}  // namespace

bool opening_fits(std::size_t text_bytes, std::size_t room) {
  constexpr std::size_t kMargin = std::size_t{32} << 20;
  if (room < kMargin) return false;
  // A text may take a third of the room left after 32 MiB are set aside: with 332 MiB free, up to
  // 100 MiB. The check above keeps the subtraction from wrapping, and dividing the room avoids the
  // overflow that text_bytes * 3 could have.
  return text_bytes <= (room - kMargin) / 3;
}

std::uint64_t id_from_double(double v) {
  // NaN and negative numbers become 0, and so does a fraction below 1. Larger fractions are cut
  // off: 7.9 becomes 7.
  if (std::isnan(v) || v <= 0.0) return 0;
  return kv::saturate_cast<std::uint64_t>(std::trunc(v));
}

std::optional<model::Color> parse_color(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  std::vector<int> d;
  for (char c : text) {
    int v = hex_digit(c);
    if (v < 0) return std::nullopt;
    d.push_back(v);
  }
  // Alpha starts at 255, so the forms with three and six digits are opaque.
  std::uint8_t ch[4] = {0, 0, 0, 255};
  if (d.size() == 3 || d.size() == 4) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88, and f becomes 255.
    for (std::size_t i = 0; i < d.size(); ++i) ch[i] = static_cast<std::uint8_t>(d[i] * 17);
  } else if (d.size() == 6 || d.size() == 8) {
    // Two digits make one channel: "80" is 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i < d.size() / 2; ++i) ch[i] = static_cast<std::uint8_t>(d[2 * i] * 16 + d[2 * i + 1]);
  } else {
    return std::nullopt;
  }
  return model::Color{ch[0], ch[1], ch[2], ch[3]};
}

std::string color_text(const model::Color& c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  auto put = [&](std::uint8_t v) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  };
  put(c.r);
  put(c.g);
  put(c.b);
  // Opaque colours are written with six digits, others with eight; parse_color reads either back
  // to the same channels.
  if (c.a != 255) put(c.a);
  return out;
}

std::string snapshot(const model::Document& doc) { return json::to_json_compact(doc); }

Editor::Editor(double width, double height) { reset(width, height); }

void Editor::reset(double width, double height) {
  changed_all();
  doc_ = empty_document(width, height);
  sheets_.clear();
  sheets_.push_back({model::artboard_name(1), {}, {}});
  active_ = 0;
  history_ = {};
  // Writes the first step from doc_, so the new document and the cleared history have to be in
  // place by now.
  first_step();
  preview_.reset();
  view_ = model::ViewSettings::defaults();
  settings_ = {};
  journal_ = {};
  baseline_.clear();
}

void Editor::set_size(double width, double height) {
  // A non-finite size would write a project that cannot be read back.
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  doc_.width = width;
  doc_.height = height;
}

std::optional<std::string> Editor::background() const {
  if (!doc_.background) return std::nullopt;
  return color_text(*doc_.background);
}

void Editor::set_background(std::optional<std::string_view> text) {
  if (!text) {
    doc_.background.reset();
    return;
  }
  // Text that does not parse keeps the old background; only a missing value clears it.
  if (auto c = parse_color(*text)) doc_.background = *c;
}

std::string Editor::to_json(bool pretty) const {
  if (!pretty) return write_json(false, nullptr);
  std::string out;
  write_json(true, [&](std::string_view piece) { out += piece; });
  return out;
}

void Editor::write_json(const std::function<void(std::string_view)>& sink) const { write_json(true, sink); }

void Editor::write_compact_json(const std::function<void(std::string_view)>& sink) const {
  if (!keeps_history_) {
    write_json(false, sink);
    return;
  }
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  // The text is handed over in pieces of at most 1 MiB, so the sink never needs the whole of it at
  // once.
  TextReading reading = read_text();
  while (!reading.done()) sink(reading.next(kPiece));
}

// Returns the whole text when there is no sink, and an empty string when the text went to one. The
// compact branch with a history returns the text and does not use the sink; the callers here reach
// it only without one.
std::string Editor::write_json(bool pretty, const std::function<void(std::string_view)>& sink) const {
  // Without a history there are no kept texts to put together: the compact
  // text is written as the indented one is, straight from the model.
  if (!pretty && keeps_history_) {
    TextReading compact = read_text();
    return compact.next(compact.size());
  }
  // The project's own fields from a record without sheets; the sheets are
  // written in place, the live document as it is (never copied), the others
  // read from their text.
  const model::Project p = project_fields();
  json::Writer w(pretty);
  if (sink) w.stream_to(sink);
  w.begin_object();
  // Going through the codec's own field list keeps the names, order and omissions the same as for
  // a project written in one go. Only "sheets" is replaced by the loop below.
  for (const json::Field& f : json::Codec<model::Project>::fields) {
    if (f.omit && f.omit(&p)) continue;
    w.key(f.name);
    if (f.name != "sheets") {
      f.write(w, &p);
      continue;
    }
    w.begin_array();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      w.begin_object();
      w.key("name");
      w.string(sheets_[i].name);
      w.key("doc");
      if (i == active_) {
        json::write(w, doc_);
      } else if (auto d = json::from_json<model::Document>(sheets_[i].doc_json)) {
        json::write(w, *d);
      } else {
        // An artboard whose text cannot be read is written as the default one, so the list keeps
        // its length and the stored active index still points at the right entry.
        json::write(w, model::default_artboard().doc);
      }
      w.end_object();
    }
    w.end_array();
  }
  w.end_object();
  if (!sink) return w.take();
  w.flush();
  return {};
}

model::Project Editor::project_fields() const {
  model::Project p;
  p.korvantile = model::kFormatVersion;
  p.active = active_;
  p.view = view_;
  p.settings = settings_;
  p.journal = journal_;
  return p;
}

kv::Status Editor::load_json(std::string_view text) {
  // Checked before parsing, because parsing is what needs the memory. The open project is replaced
  // only by adopt, so a refused or malformed text leaves it as it was.
  if (!opening_fits(text.size(), heap_room())) return kv::Error{std::string(kNeedsMoreMemory)};
  KV_TRY(model::Project project, model::Project::from_json(text));
  adopt(std::move(project), {});
  return {};
}

kv::Status Editor::begin_load(std::string text) {
  // An earlier load is given up first, even if the new text is then refused, so memory that only
  // it held counts as room in the check below.
  loading_.reset();
  if (!opening_fits(text.size(), heap_room())) return kv::Error{std::string(kNeedsMoreMemory)};
  loading_ = std::make_shared<Loading>(std::move(text));
  return {};
}

// texts runs parallel to the project's artboards and may be shorter or empty; missing ones are
// written from the model. first, if given, has to be the step that belongs to the active artboard.
void Editor::adopt(model::Project project, std::vector<std::string> texts, std::optional<Snapshot> first) {
  loading_.reset();
  import_note_.reset();
  if (project.sheets.empty()) project.sheets.push_back(model::default_artboard());
  // An index past the end picks the last artboard: 5 of 3 becomes 2. The list has at least one
  // entry here, so the subtraction cannot wrap.
  const std::size_t active = std::min<std::size_t>(project.active, project.sheets.size() - 1);
  // The active artboard goes live as it was read; the others are kept as
  // their text until they are opened.
  const bool direct = text_keeps(project.sheets[active].doc);
  sheets_.clear();
  for (std::size_t i = 0; i < project.sheets.size(); ++i) {
    auto& s = project.sheets[i];
    std::string text;
    // The live artboard's entry stays empty, since doc_ holds the document; stash fills it in
    // later.
    if (i != active || !direct) text = i < texts.size() ? std::move(texts[i]) : snapshot(s.doc);
    sheets_.push_back(Artboard{s.name, std::move(text), {}});
  }
  view_ = std::move(project.view);
  settings_ = std::move(project.settings);
  journal_ = std::move(project.journal);
  baseline_.clear();
  preview_.reset();
  history_ = {};
  step_at_.reset();
  if (!direct) {
    // activate reads the text written above, adds the first step and takes the baseline, so
    // nothing more is needed on this path.
    activate(active);
    return;
  }
  changed_all();
  doc_ = std::move(project.sheets[active].doc);
  // Everything needed has been moved out, so the rest is released before first_step writes its
  // text, and the two do not have to fit in memory together.
  project = {};
  active_ = active;
  if (first && keeps_history_) {
    history_.snapshots.push_back(std::move(*first));
    step_at_ = stamp_;
  } else {
    first_step();
  }
  // Taken once doc_ is in place, so the journal starts from the document just opened.
  if (journal_.enabled) baseline_ = fingerprints();
}

bool Editor::replace_project(std::vector<model::Document> documents) {
  if (documents.empty()) return false;
  // The first artboard goes live as it is, without being written and read
  // back, unless its text cannot carry it whole: then it is the document
  // read back from that text, as every other artboard is when it goes live.
  const bool direct = text_keeps(documents.front());
  std::vector<Artboard> sheets;
  sheets.reserve(documents.size());
  // The texts are made while all the documents are still whole; the first is moved into doc_ only
  // further down.
  for (std::size_t i = 0; i < documents.size(); ++i)
    sheets.push_back(Artboard{model::artboard_name(i + 1), i == 0 && direct ? std::string() : snapshot(documents[i]), {}});
  sheets_ = std::move(sheets);
  import_note_.reset();
  view_ = model::ViewSettings::defaults();
  journal_ = {};
  baseline_.clear();
  preview_.reset();
  history_ = {};
  step_at_.reset();
  if (direct) {
    changed_all();
    doc_ = std::move(documents.front());
    active_ = 0;
    first_step();
    return true;
  }
  activate(0);
  return true;
}

std::vector<std::string> Editor::sheet_names() const {
  std::vector<std::string> out;
  for (const auto& s : sheets_) out.push_back(s.name);
  return out;
}

// Afterwards the entry of the active artboard is complete, but history_ is empty. Every caller
// must therefore go on to activate before an edit, commit or undo happens.
void Editor::stash() {
  auto& a = sheets_[active_];
  a.doc_json = snapshot_text();
  a.history = std::move(history_);
  history_ = {};
  step_at_.reset();
}

void Editor::read_into_live(const std::string& text) {
  changed_all();
  if (auto d = json::from_json<model::Document>(text)) {
    doc_ = std::move(*d);
  } else {
    // Text that cannot be read gives an empty document of 1000 by 800, so doc_ is usable in any
    // case.
    doc_ = empty_document(1000.0, 800.0);
  }
}

// Overwrites doc_ and history_ without saving them, so stash has to come first whenever there is a
// live artboard to keep.
void Editor::activate(std::size_t index) {
  auto& a = sheets_[index];
  read_into_live(a.doc_json);
  history_ = std::move(a.history);
  a.history = {};
  active_ = index;
  // The artboard's steps were not written from the document read now.
  step_at_.reset();
  // An artboard opened for the first time brings no steps; it needs one as the state the first
  // undo returns to.
  if (history_.snapshots.empty()) first_step();
  if (journal_.enabled) baseline_ = fingerprints();
}

std::string Editor::free_artboard_name() const {
  // Counting starts one past the number of artboards and goes on while the name is taken: with
  // three artboards, the fourth name is tried first, then the fifth.
  for (std::size_t n = sheets_.size() + 1;; ++n) {
    auto name = model::artboard_name(n);
    bool used = std::any_of(sheets_.begin(), sheets_.end(), [&](const Artboard& a) { return a.name == name; });
    if (!used) return name;
  }
}

bool Editor::set_active_sheet(std::uint32_t index) {
  if (index == active_ || index >= sheets_.size()) return false;
  stash();
  activate(index);
  return true;
}

std::uint32_t Editor::add_sheet(double width, double height) {
  // Has to come before the insert, because stash writes to sheets_[active_] and the insert may
  // shift that entry.
  stash();
  auto name = free_artboard_name();
  std::size_t at = active_ + 1;
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(at),
                 {name, snapshot(empty_document(width, height)), {}});
  activate(at);
  return static_cast<std::uint32_t>(at);
}

std::optional<std::uint32_t> Editor::duplicate_sheet(std::uint32_t index) {
  if (index >= sheets_.size()) return std::nullopt;
  stash();
  auto name = free_artboard_name();
  // Read after stash, so a copy of the active artboard includes edits not yet committed. The copy
  // starts with an empty history.
  std::string doc = sheets_[index].doc_json;
  std::size_t at = index + 1;
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(at), {name, std::move(doc), {}});
  activate(at);
  return static_cast<std::uint32_t>(at);
}

bool Editor::remove_sheet(std::uint32_t index) {
  // The last remaining artboard cannot be removed, so there is always one to make live.
  if (sheets_.size() <= 1 || index >= sheets_.size()) return false;
  stash();
  std::size_t next = active_;
  // Removing an entry below the active one moves it down by one, so the same artboard stays live.
  if (index < active_) {
    next = active_ - 1;
  } else if (index == active_) {
    // The artboard that slides into the gap becomes active, or the new last one: removing 2 of 3
    // gives min(2, 1) = 1.
    next = std::min<std::size_t>(index, sheets_.size() - 2);
  }
  sheets_.erase(sheets_.begin() + index);
  activate(next);
  return true;
}

bool Editor::rename_sheet(std::uint32_t index, std::string_view name) {
  if (index >= sheets_.size()) return false;
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!name.empty() && is_space(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
  if (name.empty()) return false;
  sheets_[index].name = std::string(name);
  return true;
}

bool Editor::move_sheet(std::uint32_t from, std::uint32_t to) {
  if (from >= sheets_.size() || to >= sheets_.size() || from == to) return false;
  stash();
  std::size_t active = active_;
  Artboard moved = std::move(sheets_[from]);
  sheets_.erase(sheets_.begin() + from);
  sheets_.insert(sheets_.begin() + to, std::move(moved));
  if (active == from) {
    active = to;
  } else {
    // The two steps follow the erase and the insert, so their order matters. With 2 active, moving
    // 0 to 3 gives 1, and as 3 is not below or at 1, it stays 1. With 1 active, moving 3 to 0
    // gives 2.
    if (from < active) --active;
    if (to <= active) ++active;
  }
  activate(active);
  return true;
}

curve::Point Editor::camera_pivot() const {
  // The stored pivot comes first, then the middle of the box that selection_bounds gives for an
  // empty list, and last the middle of the page.
  if (view_.cam_pivot && std::isfinite((*view_.cam_pivot)[0]) && std::isfinite((*view_.cam_pivot)[1])) {
    return {(*view_.cam_pivot)[0], (*view_.cam_pivot)[1]};
  }
  if (auto box = selection_bounds({})) return {(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
  return {doc_.width / 2, doc_.height / 2};
}

void Editor::set_camera_pivot(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) view_.cam_pivot = std::array<double, 2>{x, y};
}

void Editor::keep_no_history() {
  keeps_history_ = false;
  history_ = {};
  step_at_.reset();
  // Waiting artboards keep their own steps, so clearing history_ alone would bring old ones back
  // on the next switch.
  for (auto& a : sheets_) a.history = {};
  texts_.clear();
  layer_texts_.clear();
  shared_id_texts_.clear();
}

void Editor::first_step() {
  if (!keeps_history_) return;
  history_.snapshots.push_back(write_snapshot());
  history_.position = 0;
  step_at_ = stamp_;
}

void Editor::commit() {
  if (!keeps_history_) return;
  // The stamp is taken before the text is written, so step_at_ names the state that this text
  // shows.
  const std::uint64_t at = stamp_;
  Snapshot snap = write_snapshot();
  auto& h = history_;
  // An edit that ends in the same text adds no step and leaves the steps ahead for redo.
  if (h.position < h.snapshots.size() && same_text(h.snapshots[h.position], snap)) {
    // The same text, now as pieces written from the live document, which
    // the next commit can start from.
    if (!step_at_) {
      h.snapshots[h.position] = std::move(snap);
      step_at_ = at;
    }
    return;
  }
  // Steps past the current one are dropped, since a new edit makes them unreachable: at position 1
  // of 4, two stay, the new step becomes the third and position is 2.
  if (!h.snapshots.empty()) h.snapshots.resize(std::min(h.snapshots.size(), h.position + 1));
  const std::size_t live = snap.size;
  h.snapshots.push_back(std::move(snap));
  h.position = h.snapshots.size() - 1;
  step_at_ = at;
  trim_history(h, *ledger_, live);
  // position is read afresh, as trim_history has had the history in hand since it was set.
  note(model::EntryKind::Edit, h.snapshots[h.position]);
}

std::size_t Editor::history_bytes() const {
  const auto& h = history_;
  return history_cost(h, *ledger_, h.snapshots.empty() ? 0 : h.snapshots[h.position].size);
}

// The position is not checked here; undo and redo make sure it lies inside the list.
bool Editor::go_to_step(std::size_t position, model::EntryKind kind) {
  history_.position = position;
  // The document read back from the step may write a text of its own.
  step_at_.reset();
  changed_all();
  if (auto d = json::from_json<model::Document>(history_.snapshots[position].text())) doc_ = std::move(*d);
  // The text is written again from the document just read, and only when the journal needs it, as
  // this costs a full snapshot.
  if (journal_.enabled) note(kind, write_snapshot());
  return true;
}

bool Editor::undo() {
  if (history_.position == 0) return false;
  return go_to_step(history_.position - 1, model::EntryKind::Undo);
}

bool Editor::redo() {
  // Adding on the left keeps an empty history from wrapping, which size() - 1 would do.
  if (history_.position + 1 >= history_.snapshots.size()) return false;
  return go_to_step(history_.position + 1, model::EntryKind::Redo);
}

void Editor::begin_preview() {
  // A second call during a preview keeps the first copy, so ending it goes back to the state
  // before the whole preview.
  if (!preview_) preview_ = doc_;
}

bool Editor::revert_preview() {
  if (!preview_) return false;
  changed_all();
  // Copied, not moved, because the preview goes on and may be reverted again; end_preview can move
  // it since it is finished with it.
  doc_ = *preview_;
  return true;
}

// Keeping the result only discards the saved copy. No step is recorded here, so a commit has to
// follow for undo to know of it.
void Editor::end_preview(bool keep) {
  if (!preview_) return;
  if (!keep) {
    changed_all();
    doc_ = std::move(*preview_);
  }
  preview_.reset();
}

}  // namespace editor
