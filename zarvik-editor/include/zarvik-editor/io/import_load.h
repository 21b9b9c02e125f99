#pragma once
// Opening a PDF, EPS or Illustrator file into an editor: the project is
// replaced only when the reader succeeded, else it stays as it was.
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_budget.h"

namespace imports {

// What the user reads when a reader's limit ended an import early; what was
// read before it is kept.
inline constexpr std::string_view kImportedInPart =
    "The file was imported only in part: it holds more than the importer reads in one go, so some artwork is "
    "missing (simplify or split the file and import it again).";

// What an import that replaced the project answers; one that was cut short
// leaves its note beside the project.
Imported imported(editor::Editor& ed, bool partial);

kv::Result<Imported> load_pdf(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Result<Imported> load_eps(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Result<Imported> load_ai(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);

}  // namespace imports
