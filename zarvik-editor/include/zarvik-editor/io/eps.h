#pragma once
// Encapsulated PostScript and Illustrator files: the PostScript kind runs
// through the interpreter, the PDF kind through the PDF reader.
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"
#include "zarvik-editor/io/import_budget.h"

namespace imports {

// One document, or the sentence; `format` is "eps" or "ai".
kv::Result<model::Document> read_eps(std::string_view bytes, std::string_view format, ImportBudget& budget);

// The reader chosen by the file's start; PDF-based files give one document
// per page.
kv::Result<std::vector<model::Document>> read_ai(std::string_view bytes, ImportBudget& budget);

}  // namespace imports
