/*
 * Turns SVG or DXF text into editor content. The two loaders read a whole document and swap it in
 * for the project, while the fragment import adds to a copy of the open document and then puts
 * that copy back. Reading comes before any change to the editor, so text that fails to parse
 * leaves the project as it was.
 */
#include "zarvik-editor/io/svg_entry.h"

#include "zarvik-core/base/sha256.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/import_load.h"

namespace imports {
namespace {

// A list of one document, moved in: a braced list would copy it, since the
// elements of an initializer list cannot be moved from.
std::vector<model::Document> single(model::Document doc) {
  std::vector<model::Document> docs;
  docs.push_back(std::move(doc));
  return docs;
}

// The import's document budget, asked before each object the reader makes.
svg::Admit admit_within(ImportBudget& budget) {
  // The callback holds a reference, so the budget has to outlive the read it is passed to.
  return [&budget](std::size_t elements) { return budget.paint(elements); };
}

}  // namespace

kv::Result<Imported> load_svg(editor::Editor& ed, std::string_view text, double dpi, bool fit_artboard,
                              const std::optional<std::string>& file_name) {
  ImportBudget budget;
  KV_TRY(svg::Reading reading, svg::read_svg(text, dpi, admit_within(budget)));
  model::Document& doc = reading.document;
  const model::Origin origin{model::Origin::Imported{"svg", file_name, sha256::hex_digest(text)}};
  for (model::Layer& layer : doc.layers)
    for (model::Object& o : layer.objects) o.origin = origin;
  // The current artboard size has to be taken before replace_project puts the new document in its
  // place.
  if (!fit_artboard) {
    doc.width = ed.width();
    doc.height = ed.height();
  }
  ed.replace_project(single(std::move(doc)));
  return imported(ed, reading.partial || budget.partial);
}

kv::Result<Imported> load_dxf(editor::Editor& ed, std::string_view text, const std::optional<std::string>& file_name) {
  ImportBudget budget;
  KV_TRY(model::Document doc, read_dxf(text, file_name, budget));
  ed.replace_project(single(std::move(doc)));
  return imported(ed, budget.partial);
}

kv::Result<Imported> import_svg_fragment(editor::Editor& ed, std::string_view text, std::string_view origin) {
  KV_TRY(model::Origin record, json::from_json<model::Origin>(origin));
  KV_TRY(xml::Document tree, svg::parse_xml(text));
  ImportBudget budget;
  model::Document doc = ed.document();
  // Objects made by the import are told apart by id: with next_id at 12, objects 12 and 13 get the
  // new record and object 5 keeps its own.
  const std::uint64_t first = doc.next_id;
  const bool cut = svg::import_document(tree.root, model::kIdentity, 1.0, doc, admit_within(budget));
  for (model::Layer& layer : doc.layers)
    for (model::Object& o : layer.objects)
      if (o.id >= first) o.origin = record;
  ed.document_mut() = std::move(doc);
  const bool partial = cut || budget.partial;
  // A complete import passes nullopt, which clears the note an earlier partial one may have left.
  ed.set_import_note(partial ? std::optional<std::string>(kImportedInPart) : std::nullopt);
  return Imported{partial};
}

}  // namespace imports
