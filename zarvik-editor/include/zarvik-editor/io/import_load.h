#pragma once
// Opening a PDF, EPS or Illustrator file into an editor: the project is
// replaced only when the reader succeeded, else it stays as it was.
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-editor/editor/editor.h"

namespace imports {

// What the user reads when a reader's limit ended an import early; what was
// read before it is kept.
inline constexpr std::string_view kImportedInPart =
    "The file was imported only in part: it holds more than the importer reads in one go, so some artwork is "
    "missing (simplify or split the file and import it again).";

kv::Status load_pdf(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Status load_eps(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Status load_ai(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);

}  // namespace imports
