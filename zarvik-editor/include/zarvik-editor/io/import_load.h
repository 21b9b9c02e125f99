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

kv::Result<Imported> load_pdf(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Result<Imported> load_eps(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Result<Imported> load_ai(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);

}  // namespace imports
