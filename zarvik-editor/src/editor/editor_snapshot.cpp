// Snapshot text of the live document, reusing each unchanged object's text:
// an embedded image of some megabytes is written once, not on every commit.
// An object's text is reused only while the object still equals the copy it
// was written from, so no edit path (document_mut() included) can make it
// stale.
#include <algorithm>
#include <chrono>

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

// The objects' texts are written one after another into one buffer and
// copied out at their exact size. A writer of its own per object regrows
// its buffer several times over, and once a large import has freed its
// element tree those allocations cost more than the writing itself.
class TextBuffer {
 public:
  std::string write(const model::Object& o) {
    const std::size_t from = w_.text().size();
    json::write(w_, o);
    const std::string& all = w_.text();
    std::string out(all, from);
    if (all.size() > kKeep) w_ = json::Writer(false);
    return out;
  }

 private:
  static constexpr std::size_t kKeep = std::size_t{1} << 20;
  json::Writer w_{false};
};

std::string compact_text(const model::Object& o) {
  thread_local TextBuffer buffer;
  return buffer.write(o);
}

}  // namespace

const std::string& Editor::object_text(const model::Object& o) const {
  auto [it, fresh] = texts_.try_emplace(o.id);
  CachedText& c = it->second;
  if (!fresh && c.object == o) {
    c.pass = text_pass_;
    return c.text;
  }
  // Another object with this id was written in this pass: its text stays.
  if (!fresh && c.pass == text_pass_) return shared_id_texts_.emplace_back(compact_text(o));
  c.object = o;
  c.text = compact_text(o);
  c.print.reset();
  c.pass = text_pass_;
  return c.text;
}

namespace {

// `"key":value` of one codec field, as the record's writer puts it.
void append_field(std::string& out, const json::Field& f, const void* record) {
  json::Writer w(false);
  f.write(w, record);
  out += '"';
  out += f.name;
  out += "\":";
  out += w.text();
}

}  // namespace

// The Document and Layer codecs' own field tables, with the objects' texts
// spliced in where the "objects" arrays go. Assembled by appending into one
// reserved string: megabytes of reused text are copied once, never zeroed
// or regrown on the way.
std::string Editor::snapshot_text() const {
  std::string out;
  write_snapshot(out);
  return out;
}

void Editor::write_snapshot(std::string& out) const {
  ++text_pass_;
  shared_id_texts_.clear();
  std::size_t size = 256;
  std::vector<const std::string*> texts;
  for (const auto& layer : doc_.layers) {
    size += 256 + layer.name.size() * 6;
    for (const auto& o : layer.objects) {
      texts.push_back(&object_text(o));
      size += texts.back()->size() + 1;
    }
  }
  std::size_t next_text = 0;
  out.clear();
  out.reserve(size);
  auto layer_text = [&](const model::Layer& layer) {
    out += '{';
    bool first = true;
    for (const json::Field& f : json::Codec<model::Layer>::fields) {
      if (f.omit && f.omit(&layer)) continue;
      if (!first) out += ',';
      first = false;
      if (f.name != "objects") {
        append_field(out, f, &layer);
        continue;
      }
      out += "\"objects\":[";
      for (std::size_t i = 0; i < layer.objects.size(); ++i) {
        if (i) out += ',';
        out += *texts[next_text++];
      }
      out += ']';
    }
    out += '}';
  };
  out += '{';
  bool first = true;
  for (const json::Field& f : json::Codec<model::Document>::fields) {
    if (f.omit && f.omit(&doc_)) continue;
    if (!first) out += ',';
    first = false;
    if (f.name != "layers") {
      append_field(out, f, &doc_);
      continue;
    }
    out += "\"layers\":[";
    for (std::size_t i = 0; i < doc_.layers.size(); ++i) {
      if (i) out += ',';
      layer_text(doc_.layers[i]);
    }
    out += ']';
  }
  out += '}';
  // Objects that are gone give their memory back.
  std::erase_if(texts_, [&](const auto& entry) { return entry.second.pass != text_pass_; });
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
      const std::string& text = object_text(o);
      CachedText& c = texts_.find(o.id)->second;
      if (&text != &c.text) {
        out[o.id] = print_of(text);
        continue;
      }
      if (!c.print) c.print = print_of(text);
      out[o.id] = *c.print;
    }
  std::erase_if(texts_, [&](const auto& entry) { return entry.second.pass != text_pass_; });
  return out;
}

}  // namespace editor
