#pragma once
// Opening a PDF, EPS or Illustrator file into an editor: the project is
// replaced only when the reader succeeded, else it stays as it was.
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-editor/editor/editor.h"

namespace imports {

kv::Status load_pdf(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Status load_eps(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);
kv::Status load_ai(editor::Editor& ed, std::string_view bytes, const std::optional<std::string>& source);

}  // namespace imports
