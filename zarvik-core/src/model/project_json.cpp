#include <string>

#include "zarvik-core/model/legacy.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/model/project.h"

namespace json {

void Codec<model::Geometry>::write(Writer& w, const model::Geometry& g) {
  w.begin_object();
  w.key("type");
  w.string(Codec<decltype(g.value)>::variants[g.value.index()]);
  if (const auto* p = std::get_if<model::Primitive>(&g.value)) {
    w.key("kind");
    w.string(Codec<decltype(p->value)>::variants[p->value.index()]);
    std::visit([&](const auto& alt) { detail::write_fields(w, Codec<std::decay_t<decltype(alt)>>::info(), &alt); },
               p->value);
  } else {
    detail::write_fields(w, Codec<model::VectorPath>::info(), &std::get<model::VectorPath>(g.value));
  }
  w.end_object();
}

}  // namespace json

namespace model {

namespace {

bool root_is_object(std::string_view text) {
  std::size_t k = text.find_first_not_of(" \t\n\r");
  return k != std::string_view::npos && text[k] == '{';
}

}  // namespace

kv::Result<Document> Document::from_legacy_json(std::string_view text) {
  KV_TRY(Document doc, json::from_json<Document>(text));
  KV_CHECK(make_layers_regular(doc));
  return doc;
}

kv::Result<Project> Project::from_json(std::string_view text) {
  // The form is told by a root key `sheets` alone; anything else, text that
  // is not JSON included, is read (and its fault reported) as a document.
  // A checked read that succeeds on an object has answered that in the same
  // pass (the whole text is well-formed, and `sheets` is required); only a
  // failed one needs the scan below.
  if (root_is_object(text)) {
    auto current = json::from_json_checked<Project>(text);
    if (current.ok()) {
      Project p = std::move(current).value();
      p.normalize();
      return p;
    }
  }
  if (json::root_has_key(text, "sheets")) {
    KV_TRY(Project p, json::from_json<Project>(text));
    p.normalize();
    return p;
  }
  auto legacy = Document::from_legacy_json(text);
  if (!legacy.ok()) {
    // A text that names the current form's version key is a project with a
    // fault somewhere; the document reader's complaint (a missing field)
    // would point away from it.
    if (json::root_key_before_fault(text, "korvantile")) {
      auto current = json::from_json<Project>(text);
      if (!current.ok()) return std::move(current).error();
    }
    return std::move(legacy).error();
  }
  Document doc = std::move(legacy).value();
  Project p = from_document(std::move(doc));
  p.normalize();
  return p;
}

kv::Result<std::string> Project::to_json_pretty() const { return json::to_json_pretty(*this); }

void Project::write_json_pretty(const std::function<void(std::string_view)>& sink) const {
  json::to_json_pretty_streamed(*this, sink);
}

kv::Result<std::string> Project::to_json_compact() const { return json::to_json_compact(*this); }

}  // namespace model
