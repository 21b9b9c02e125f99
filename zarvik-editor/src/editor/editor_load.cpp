// A project read a slice at a time. The scan finds each object's text; the
// rest of the project (its view, settings, artboards and layers with their
// lists of objects left empty) is read in one go, then the objects, a slice
// of them at a time, then the artboards kept as text are written, then the
// live artboard's first undo step, its pieces (each object's text and each
// layer's opening) taken from the text itself where the text is the one the
// snapshot writes (an engine's compact hand-off), else written.
// The project that goes live is the one load_json reads from the same text:
// a text the scan does not suit, or whose parts do not read, is handed to
// load_json whole, which gives its own answer.
#include <algorithm>

#include "editor/loading.h"
#include "editor/text_safe.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace editor {

namespace {

// Whether the text is one the snapshot's pieces may be taken from: one
// this engine wrote compactly (an import worker's hand-off) is, an indented
// or hand-made one is not, which its first layer opening and first object
// tell without writing every piece twice. Each piece is then compared with
// what it is written as before it is taken.
bool written_by_snapshot(const std::string& text, const model::Document& doc, const std::vector<ReadPart>& objects,
                         const std::vector<ReadPart>& layers) {
  std::size_t count = 0;
  for (const auto& layer : doc.layers) count += layer.objects.size();
  if (objects.size() != count || layers.size() != doc.layers.size()) return false;
  auto part = [&](const ReadPart& r) { return std::string_view(text).substr(r.begin, r.end - r.begin); };
  if (!doc.layers.empty() && !written_as(doc.layers.front(), true, part(layers.front()))) return false;
  for (const auto& layer : doc.layers)
    if (!layer.objects.empty()) return written_as(layer.objects.front(), part(objects.front()));
  return true;
}

}  // namespace

kv::Result<bool> Editor::continue_load(std::size_t budget) {
  if (!loading_) return kv::Error{"No project is being opened."};
  Loading& l = *loading_;
  budget = std::max<std::size_t>(budget, 1);
  auto whole = [&]() -> kv::Result<bool> {
    const SharedText text = l.text;
    loading_.reset();
    KV_CHECK(load_json(*text));
    return true;
  };
  switch (l.phase) {
    case Loading::Phase::Scan: {
      if (l.scan.scanned() == 0 && l.text->size() <= budget) return whole();
      const ObjectScan::Step step = l.scan.run(budget);
      if (step == ObjectScan::Step::More) return false;
      if (step == ObjectScan::Step::Unsuited) return whole();
      auto head = json::from_json_checked<model::Project>(l.scan.head());
      if (!head.ok()) return whole();
      l.project = std::move(head).value();
      for (const ObjectSpan& o : l.scan.objects()) {
        if (o.sheet >= l.project.sheets.size() || o.layer >= l.project.sheets[o.sheet].doc.layers.size())
          return whole();
      }
      // The artboard that goes live, as load_json's reading makes it; its text
      // keeps it when its own fields (read here) and each object's do.
      auto& sheets = l.project.sheets;
      l.active = l.project.active < sheets.size() ? l.project.active : 0;
      l.direct = sheets.empty() || text_keeps(sheets[l.active].doc);
      if (l.direct) {
        for (const LayerSpan& s : l.scan.layers()) {
          if (s.sheet != l.active) continue;
          if (s.layer != l.layers_read.size() || s.begin < 3) break;
          // The end of the layer before ("]},") comes with an opening.
          l.layers_read.push_back({s.layer == 0 ? s.begin : s.begin - 3, s.end});
        }
      }
      l.phase = Loading::Phase::Objects;
      return false;
    }
    case Loading::Phase::Objects: {
      const auto& spans = l.scan.objects();
      std::size_t spent = 0;
      for (; l.next < spans.size() && spent < budget; ++l.next) {
        const ObjectSpan& o = spans[l.next];
        auto object = json::from_json_checked<model::Object>(std::string_view(*l.text).substr(o.begin, o.end - o.begin));
        if (!object.ok()) return whole();
        if (o.sheet == l.active && l.direct) {
          l.direct = text_keeps(object.value());
          l.objects_read.push_back({o.begin, o.end});
        }
        l.project.sheets[o.sheet].doc.layers[o.layer].objects.push_back(std::move(object).value());
        spent += o.end - o.begin;
      }
      if (l.next < spans.size()) return false;
      l.scan = ObjectScan(std::string_view());
      l.project.normalize();
      if (!l.direct || l.project.sheets.empty() ||
          !written_by_snapshot(*l.text, l.project.sheets[l.active].doc, l.objects_read, l.layers_read)) {
        l.text.reset();
        l.objects_read = {};
        l.layers_read = {};
      }
      l.texts.resize(l.project.sheets.size());
      l.phase = Loading::Phase::Texts;
      l.next = 0;
      return false;
    }
    case Loading::Phase::Texts: {
      std::size_t spent = 0;
      for (; l.next < l.project.sheets.size() && spent < budget; ++l.next) {
        if (l.next == l.active && l.direct) continue;
        l.texts[l.next] = snapshot(l.project.sheets[l.next].doc);
        spent += l.texts[l.next].size();
      }
      if (l.next < l.project.sheets.size()) return false;
      l.phase = Loading::Phase::Warm;
      l.next = 0;
      // A pass of its own, so no text of the document live until now is
      // taken for one of these objects' ids met twice.
      ++text_pass_;
      shared_id_texts_.clear();
      if (l.direct) reserve_texts(l.project.sheets[l.active].doc);
      return false;
    }
    case Loading::Phase::Warm: {
      if (!l.direct) {
        adopt(std::move(l.project), std::move(l.texts));  // ends the load
        return true;
      }
      // The live artboard's first step, its pieces as a whole snapshot
      // writes them: taken from the text where they stand in it as written.
      const model::Document& doc = l.project.sheets[l.active].doc;
      const auto& layers = doc.layers;
      Snapshot& first = l.first;
      const bool from_text = l.text != nullptr;
      if (first.empty()) {
        first.pieces.reserve(snapshot_pieces(doc));
        first.add(doc_head(doc));
      }
      std::size_t spent = 0;
      while (l.layer < layers.size() && spent < budget) {
        const auto& layer = layers[l.layer];
        const auto& objects = layer.objects;
        if (l.next == 0) {
          const ReadPart* read = from_text ? &l.layers_read[l.layer] : nullptr;
          spent += first.add(read ? layer_opening(layer, l.layer == 0, l.text, read->begin, read->end - read->begin)
                                  : layer_opening(layer, l.layer == 0));
        }
        if (l.next >= objects.size()) {
          ++l.layer;
          l.next = 0;
          continue;
        }
        if (l.next) first.add(comma());
        const model::Object& o = objects[l.next++];
        const ReadPart* read = from_text ? &l.objects_read[l.object_at++] : nullptr;
        spent += first.add(read ? object_text(o, l.text, read->begin, read->end - read->begin) : object_text(o));
      }
      if (l.layer < layers.size()) return false;
      first.add(doc_tail(doc));
      sweep_texts();
      Snapshot made = std::move(l.first);
      adopt(std::move(l.project), std::move(l.texts), std::move(made));  // ends the load
      return true;
    }
  }
  return kv::Error{"No project is being opened."};
}

}  // namespace editor
