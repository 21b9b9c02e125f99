/*
 * Loads PDF, EPS and Illustrator bytes into the editor. Each load function makes a fresh budget,
 * runs its reader and passes the outcome to finish, which marks the objects with their origin,
 * replaces the project and reports whether the import was partial. A failed read returns its error
 * before the editor is touched.
 */
#include "zarvik-editor/io/import_load.h"

#include "zarvik-core/base/sha256.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/import_build.h"
#include "zarvik-editor/io/pdf.h"

namespace imports {
namespace {

kv::Result<Imported> finish(editor::Editor& ed, kv::Result<std::vector<model::Document>> read,
                            std::string_view format, std::string_view bytes, const std::optional<std::string>& source,
                            const ImportBudget& budget) {
  if (!read.ok()) return std::move(read).error();
  std::vector<model::Document> docs = std::move(read).value();
  // The hash covers the file's bytes as given, not the documents made from them.
  const std::string hash = sha256::to_hex(sha256::digest(bytes.data(), bytes.size()));
  // Has to come before replace_project, which takes the documents over.
  for (auto& doc : docs) set_origins(doc, format, source, hash);
  ed.replace_project(std::move(docs));
  return imported(ed, budget.partial);
}

}  // namespace

Imported imported(editor::Editor& ed, bool partial) {
  if (partial) ed.set_import_note(std::string(kImportedInPart));
  return Imported{partial};
}

kv::Result<Imported> load_pdf(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source) {
  ImportBudget budget;
  // The reader runs while the arguments are evaluated, and finish holds the budget by reference,
  // so it sees the final partial flag.
  return finish(ed, read_pdf(bytes, "pdf", budget), "pdf", bytes, source, budget);
}

kv::Result<Imported> load_eps(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source) {
  ImportBudget budget;
  auto doc = read_eps(bytes, "eps", budget);
  if (!doc.ok()) return std::move(doc).error();
  std::vector<model::Document> docs;
  // finish takes a list, so the single EPS document is wrapped in one.
  docs.push_back(std::move(doc).value());
  return finish(ed, std::move(docs), "eps", bytes, source, budget);
}

kv::Result<Imported> load_ai(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source) {
  ImportBudget budget;
  return finish(ed, read_ai(bytes, budget), "ai", bytes, source, budget);
}

}  // namespace imports
