// A project read a slice at a time. The scan finds each object's text; the
// rest of the project (its view, settings, artboards and layers with their
// lists of objects left empty) is read in one go, then the objects, a slice
// of them at a time, then the artboards kept as text are written, then the
// live artboard's objects' texts, which its first undo step then reuses.
// The project that goes live is the one load_json reads from the same text:
// a text the scan does not suit, or whose parts do not read, is handed to
// load_json whole, which gives its own answer.
#include <algorithm>

#include "editor/loading.h"
#include "editor/text_safe.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace editor {

kv::Result<bool> Editor::continue_load(std::size_t budget) {
  if (!loading_) return kv::Error{"No project is being opened."};
  Loading& l = *loading_;
  budget = std::max<std::size_t>(budget, 1);
  auto whole = [&]() -> kv::Result<bool> {
    std::string text = std::move(l.text);
    loading_.reset();
    KV_CHECK(load_json(text));
    return true;
  };
  switch (l.phase) {
    case Loading::Phase::Scan: {
      if (l.scan.scanned() == 0 && l.text.size() <= budget) return whole();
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
      l.phase = Loading::Phase::Objects;
      return false;
    }
    case Loading::Phase::Objects: {
      const auto& spans = l.scan.objects();
      std::size_t spent = 0;
      for (; l.next < spans.size() && spent < budget; ++l.next) {
        const ObjectSpan& o = spans[l.next];
        auto object = json::from_json_checked<model::Object>(std::string_view(l.text).substr(o.begin, o.end - o.begin));
        if (!object.ok()) return whole();
        if (o.sheet == l.active && l.direct) l.direct = text_keeps(object.value());
        l.project.sheets[o.sheet].doc.layers[o.layer].objects.push_back(std::move(object).value());
        spent += o.end - o.begin;
      }
      if (l.next < spans.size()) return false;
      l.scan = ObjectScan(std::string_view());
      l.text = std::string();
      l.project.normalize();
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
      const auto& layers = l.project.sheets[l.active].doc.layers;
      std::size_t spent = 0;
      while (l.direct && l.layer < layers.size() && spent < budget) {
        const auto& objects = layers[l.layer].objects;
        if (l.next == 0) spent += layer_opening(layers[l.layer], l.layer == 0)->size();
        if (l.next >= objects.size()) {
          ++l.layer;
          l.next = 0;
          continue;
        }
        spent += object_text(objects[l.next++])->size();
      }
      if (l.direct && l.layer < layers.size()) return false;
      adopt(std::move(l.project), std::move(l.texts));  // ends the load
      return true;
    }
  }
  return kv::Error{"No project is being opened."};
}

}  // namespace editor
