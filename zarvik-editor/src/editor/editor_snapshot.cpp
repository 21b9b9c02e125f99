// Snapshots of the live document as pieces, reusing each unchanged object's
// and layer's text: an embedded image of some megabytes is written once, not
// on every commit, and a step of a large drawing shares every object it left
// alone with the step before. A text is reused only while its object or layer
// still equals the copy it was written from, so no edit path (document_mut()
// included) can make it stale.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/base/siphash.h"

namespace editor {

std::uint64_t system_clock_ms() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

namespace {

// Every object's text is written into one kept buffer and copied out at its
// exact size. A writer of its own per object regrows its buffer several
// times over, and once a large import has freed its element tree those
// allocations cost more than the writing itself.
class TextBuffer {
 public:
  std::string write(const model::Object& o) { return std::string(view(o)); }
  // The text in the buffer, until the next write.
  std::string_view view(const model::Object& o) {
    // An object far larger than most (an embedded image) gave its buffer back.
    if (w_.capacity() > kKeep) w_ = json::Writer(false);
    w_.rewind();
    json::write(w_, o);
    return w_.written();
  }

 private:
  static constexpr std::size_t kKeep = std::size_t{1} << 20;
  json::Writer w_{false};
};

TextBuffer& text_buffer() {
  thread_local TextBuffer buffer;
  return buffer;
}

// An embedded image's data URL is nearly all of its object's text and may
// run to hundreds of megabytes. Such an object is written without the URL,
// which is then spliced in where its empty text stands: the text is made
// once at its own size, not in a buffer grown past it and copied out. The
// object's kept copy leaves the URL out too, and is compared with it where
// the text holds it, so the URL is held twice (the object, its text), not
// four or five times.
constexpr std::size_t kLargeHref = std::size_t{1} << 16;
constexpr std::string_view kHrefKey = "\"image\":{\"href\":";

bool large_href(const model::Object& o) { return o.image && o.image->href.size() >= kLargeHref; }

model::Object without_href(const model::Object& o) {
  // Every member by name: a member added to the object stops the build here.
  const auto& [id, name, transform, geometry, style, visible, locked, text, image, plot, stroke_profile, extrude,
               shadow, hatch, opacity, origin] = o;
  model::Object r;
  r.id = id;
  r.name = name;
  r.transform = transform;
  r.geometry = geometry;
  r.style = style;
  r.visible = visible;
  r.locked = locked;
  r.text = text;
  if (image) r.image = model::ImageRef{std::string(), image->width, image->height};
  r.plot = plot;
  r.stroke_profile = stroke_profile;
  r.extrude = extrude;
  r.shadow = shadow;
  r.hatch = hatch;
  r.opacity = opacity;
  r.origin = origin;
  return r;
}

struct ObjectText {
  std::string text;
  std::size_t href_at = 0;  // where the URL stands in `text` unescaped; 0 if not so
};

ObjectText compact_text(const model::Object& o) {
  if (large_href(o)) {
    std::string rest = json::to_json_compact(without_href(o));
    const std::size_t key = rest.find(std::string(kHrefKey) + "\"\"");
    if (key != std::string::npos) {
      const std::string& href = o.image->href;
      const std::size_t quote = key + kHrefKey.size();
      std::string out;
      // The escaper writes a block at a time into room for its worst case.
      out.reserve(rest.size() + href.size() + 6 * 4096 + 64);
      out.append(rest, 0, quote);
      json::append_string(out, href);
      const bool plain = out.size() == quote + href.size() + 2;
      out.append(rest, quote + 2, std::string::npos);
      return {std::move(out), plain ? quote + 1 : 0};
    }
  }
  return {text_buffer().write(o), 0};
}

// Whether the kept object and text are those of `o`. An entry without its
// object (a text taken from a project read in) is checked by writing `o`
// and keeps a copy of `o` from then on.
bool kept_is(std::shared_ptr<const model::Object>& object, std::size_t href_at, const Piece* text,
             const model::Object& o) {
  if (!object) {
    if (!text || !text->whole() || large_href(o) || text_buffer().view(o) != *text->whole()) return false;
    object = std::make_shared<const model::Object>(o);
    return true;
  }
  const model::Object& kept = *object;
  if (href_at == 0) return kept == o;
  if (!large_href(o) || !text || !text->whole()) return false;
  const std::string_view whole = *text->whole();
  const std::string& href = o.image->href;
  if (whole.size() <= href_at + href.size() || whole.compare(href_at, href.size(), href) != 0 ||
      whole[href_at + href.size()] != '"')
    return false;
  return kept == without_href(o);
}

}  // namespace

PieceRef Editor::piece(std::string text) const { return std::make_shared<Piece>(std::move(text), ledger_); }

PieceRef Editor::object_text(const model::Object& o) const {
  auto [it, fresh] = texts_.try_emplace(o.id);
  CachedText& c = it->second;
  if (!fresh && kept_is(c.object, c.href_at, c.text.get(), o)) {
    c.pass = text_pass_;
    return c.text;
  }
  // Another object with this id was written in this pass: its text stays.
  if (!fresh && c.pass == text_pass_) return shared_id_texts_.emplace_back(piece(compact_text(o).text));
  write_text(c, o);
  c.pass = text_pass_;
  return c.text;
}

PieceRef Editor::object_text(const model::Object& o, const SharedText& source, std::size_t at,
                              std::size_t size) const {
  if (large_href(o)) return object_text(o);
  auto [it, fresh] = texts_.try_emplace(o.id);
  CachedText& c = it->second;
  const std::string_view written = text_buffer().view(o);
  const bool taken = written == std::string_view(*source).substr(at, size);
  PieceRef text = taken ? std::make_shared<Piece>(source, at, size, ledger_) : piece(std::string(written));
  // Another object with this id was written in this pass: its text stays.
  if (!fresh && c.pass == text_pass_) return shared_id_texts_.emplace_back(std::move(text));
  // A text taken from the source is checked against its object when first
  // asked for; one written here is the object's own.
  c.object = taken ? nullptr : std::make_shared<const model::Object>(o);
  c.href_at = 0;
  c.text = std::move(text);
  c.pass = text_pass_;
  c.print.reset();
  return c.text;
}

bool written_as(const model::Object& o, std::string_view text) {
  return !large_href(o) && text_buffer().view(o) == text;
}

void Editor::write_text(CachedText& c, const model::Object& o) const {
  ObjectText written = compact_text(o);
  PieceRef now = piece(std::move(written.text));
  // Older steps that hold the text this object had keep only its change.
  if (c.text && c.text.use_count() > 1) c.text->keep_as_change_of(now);
  c.object = std::make_shared<const model::Object>(written.href_at ? without_href(o) : o);
  c.href_at = written.href_at;
  c.text = std::move(now);
  c.print.reset();
}

namespace {

// `"key":value` of one codec field, as the record's writer puts it. The
// writer is kept: a layer's opening is a few short fields, and a writer of
// their own each cost more than the writing (a document of 100,000
// one-path layers spent half a second on them).
void append_field(std::string& out, const json::Field& f, const void* record) {
  thread_local json::Writer w(false);
  w.rewind();
  f.write(w, record);
  out += '"';
  out += f.name;
  out += "\":";
  out += w.written();
  if (w.capacity() > (std::size_t{1} << 16)) w = json::Writer(false);
}

// The fields of a record before its list `list`, and whether any came.
bool append_fields_before(std::string& out, const json::Field* begin, const json::Field* end, std::string_view list,
                          const void* record) {
  bool first = true;
  for (const json::Field* f = begin; f != end && f->name != list; ++f) {
    if (f->omit && f->omit(record)) continue;
    if (!first) out += ',';
    first = false;
    append_field(out, *f, record);
  }
  return !first;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

namespace {

// The end of the layer before comes with a layer's opening.
void write_opening(std::string& text, const model::Layer& layer, bool first) {
  text += first ? "{" : "]},{";
  const auto& fields = json::Codec<model::Layer>::fields;
  if (append_fields_before(text, std::begin(fields), std::end(fields), "objects", &layer)) text += ',';
  text += "\"objects\":[";
}

std::string opening_text(const model::Layer& layer, bool first) {
  std::string text;
  // Room for the usual fields at once: grown field by field, a short text
  // is moved several times over.
  text.reserve(128 + layer.name.size());
  write_opening(text, layer, first);
  return text;
}

// The opening written into one kept buffer, to be compared with a text read
// (a large project has as many layers as objects); the view holds until the
// next call.
std::string_view opening_view(const model::Layer& layer, bool first) {
  thread_local std::string kept;
  // A long name's room is not kept for good.
  if (kept.capacity() > (std::size_t{1} << 16)) kept = std::string();
  kept.clear();
  write_opening(kept, layer, first);
  return kept;
}

}  // namespace

bool written_as(const model::Layer& layer, bool first, std::string_view text) {
  return opening_view(layer, first) == text;
}

std::size_t snapshot_pieces(const model::Document& doc) {
  std::size_t count = 2;
  for (const auto& layer : doc.layers) count += 2 * layer.objects.size() + 1;
  return count;
}

PieceRef Editor::layer_opening(const model::Layer& layer, bool first) const {
  auto [it, fresh] = layer_texts_.try_emplace(layer.id);
  CachedLayer& c = it->second;
  const bool same = !fresh && c.first == first && c.name == layer.name && c.visible == layer.visible &&
                    c.locked == layer.locked && same_bits(c.opacity, layer.opacity) && c.is_group == layer.is_group;
  if (same && c.pass != text_pass_) {
    c.pass = text_pass_;
    return c.text;
  }
  return keep_opening(c, fresh, layer, first, piece(opening_text(layer, first)));
}

PieceRef Editor::layer_opening(const model::Layer& layer, bool first, const SharedText& source, std::size_t at,
                                std::size_t size) const {
  const std::string_view written = opening_view(layer, first);
  PieceRef text = written == std::string_view(*source).substr(at, size) ? std::make_shared<Piece>(source, at, size, ledger_)
                                                                        : piece(std::string(written));
  auto [it, fresh] = layer_texts_.try_emplace(layer.id);
  return keep_opening(it->second, fresh, layer, first, std::move(text));
}

PieceRef Editor::keep_opening(CachedLayer& c, bool fresh, const model::Layer& layer, bool first, PieceRef text) const {
  // A repeated layer id keeps the first layer's text.
  if (!fresh && c.pass == text_pass_) return shared_id_texts_.emplace_back(std::move(text));
  c = {first, layer.name, layer.visible, layer.locked, layer.opacity, layer.is_group, std::move(text), text_pass_};
  return c.text;
}

PieceRef Editor::kept_piece(PieceRef& kept, std::string text) const {
  if (!kept || !kept->whole() || *kept->whole() != text) kept = piece(std::move(text));
  return kept;
}

std::string Editor::snapshot_text() const { return write_snapshot().text(); }

namespace {

// The document's text up to its first layer, and from the end of its last.
// The document's codec writes "layers" before "next_id" only.
std::string head_text(const model::Document& doc) {
  const auto& fields = json::Codec<model::Document>::fields;
  std::string head = "{";
  if (append_fields_before(head, std::begin(fields), std::end(fields), "layers", &doc)) head += ',';
  head += "\"layers\":[";
  return head;
}

std::string tail_text(const model::Document& doc) {
  const auto& fields = json::Codec<model::Document>::fields;
  const json::Field* layers_at =
      std::find_if(std::begin(fields), std::end(fields), [](const json::Field& f) { return f.name == "layers"; });
  std::string tail = doc.layers.empty() ? "]" : "]}]";
  for (const json::Field* f = layers_at + 1; f < std::end(fields); ++f) {
    if (f->omit && f->omit(&doc)) continue;
    tail += ',';
    append_field(tail, *f, &doc);
  }
  tail += '}';
  return tail;
}

}  // namespace

Snapshot Editor::write_snapshot() const {
  Snapshot out;
  if (write_changes(out)) return out;
  return write_whole_snapshot();
}

// The pieces stand as the whole snapshot writes them: the document's head,
// then for each layer its opening and its objects with a comma between,
// then the tail. Objects the record says were not changed keep the current
// step's pieces, so a commit after editing one object of thousands writes
// and compares that object alone.
bool Editor::write_changes(Snapshot& out) const {
  const History& h = history_;
  if (!step_at_ || h.position >= h.snapshots.size()) return false;
  const auto changed = changed_since(*step_at_);
  if (!changed) return false;
  const Snapshot& base = h.snapshots[h.position];
  std::unordered_set<std::uint64_t> wanted(changed->begin(), changed->end());
  std::vector<std::pair<std::size_t, const model::Object*>> at;
  at.reserve(changed->size());
  std::size_t index = 1;
  for (const auto& layer : doc_.layers) {
    ++index;
    for (std::size_t k = 0; k < layer.objects.size(); ++k) {
      if (k) ++index;
      if (!wanted.empty() && wanted.count(layer.objects[k].id)) at.emplace_back(index, &layer.objects[k]);
      ++index;
    }
  }
  ++index;
  if (index != base.pieces.size()) return false;
  // A changed id met twice leaves open which of the objects changed.
  for (std::size_t i = 1; i < at.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (at[i].second->id == at[j].second->id) return false;
  std::vector<PieceRef> texts;
  texts.reserve(at.size());
  for (const auto& [i, o] : at) {
    auto kept = texts_.find(o->id);
    if (kept == texts_.end()) return false;
    CachedText& c = kept->second;
    if (!kept_is(c.object, c.href_at, c.text.get(), *o)) write_text(c, *o);
    texts.push_back(c.text);
  }
  out.pieces = base.pieces;
  out.size = base.size;
  auto put = [&](std::size_t i, PieceRef p) {
    out.size = out.size - out.pieces[i]->size() + p->size();
    out.pieces[i] = std::move(p);
  };
  put(0, doc_head(doc_));
  put(out.pieces.size() - 1, doc_tail(doc_));
  for (std::size_t k = 0; k < at.size(); ++k) put(at[k].first, std::move(texts[k]));
  return true;
}

// The Document and Layer codecs' own field tables, with the objects' texts
// and the layers' openings as pieces where the "objects" and "layers"
// arrays go. The layers' codec writes "objects" last, which the pieces'
// order follows.
Snapshot Editor::write_whole_snapshot() const {
  ++text_pass_;
  shared_id_texts_.clear();
  Snapshot out;
  out.pieces.reserve(snapshot_pieces(doc_));
  reserve_texts(doc_);
  out.add(doc_head(doc_));
  for (std::size_t i = 0; i < doc_.layers.size(); ++i) {
    const model::Layer& layer = doc_.layers[i];
    out.add(layer_opening(layer, i == 0));
    for (std::size_t k = 0; k < layer.objects.size(); ++k) {
      if (k) out.add(comma());
      out.add(object_text(layer.objects[k]));
    }
  }
  out.add(doc_tail(doc_));
  sweep_texts();
  return out;
}

PieceRef Editor::doc_head(const model::Document& doc) const { return kept_piece(doc_head_, head_text(doc)); }
PieceRef Editor::doc_tail(const model::Document& doc) const { return kept_piece(doc_tail_, tail_text(doc)); }

PieceRef Editor::comma() const {
  if (!comma_) comma_ = piece(",");
  return comma_;
}

// Objects and layers that are gone give their memory back.
void Editor::sweep_texts() const {
  std::erase_if(texts_, [&](const auto& entry) { return entry.second.pass != text_pass_; });
  std::erase_if(layer_texts_, [&](const auto& entry) { return entry.second.pass != text_pass_; });
}

// Rather than rehashed as the texts come.
void Editor::reserve_texts(const model::Document& doc) const {
  std::size_t objects = 0;
  for (const auto& layer : doc.layers) objects += layer.objects.size();
  texts_.reserve(objects);
  layer_texts_.reserve(doc.layers.size());
}

model::Document& Editor::document_for(std::uint64_t id) {
  changed_object(id);
  return doc_;
}

void Editor::changed_object(std::uint64_t id) {
  // A long run of object edits keeps its newer half.
  constexpr std::size_t kKept = 4096;
  if (changes_.size() >= kKept) {
    const std::size_t drop = kKept / 2;
    log_from_ = changes_[drop - 1].first;
    changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  changes_.emplace_back(++stamp_, id);
}

std::optional<std::vector<std::uint64_t>> Editor::changed_since(std::uint64_t stamp) const {
  if (stamp < all_at_ || stamp < log_from_ || stamp > stamp_) return std::nullopt;
  const auto first = std::upper_bound(changes_.begin(), changes_.end(), stamp,
                                      [](std::uint64_t s, const auto& entry) { return s < entry.first; });
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (auto it = first; it != changes_.end(); ++it)
    if (seen.insert(it->second).second) out.push_back(it->second);
  return out;
}

Editor::Fingerprints Editor::fingerprints() const {
  ++text_pass_;
  shared_id_texts_.clear();
  auto print_of = [](std::string_view text) {
    siphash::Hasher h;
    h.write(text);
    return h.finish();
  };
  Fingerprints out;
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      const PieceRef text = object_text(o);
      CachedText& c = texts_.find(o.id)->second;
      if (text != c.text) {
        out[o.id] = print_of(text->text());
        continue;
      }
      if (!c.print) c.print = print_of(*text->whole());
      out[o.id] = *c.print;
    }
  std::erase_if(texts_, [&](const auto& entry) { return entry.second.pass != text_pass_; });
  return out;
}

}  // namespace editor
