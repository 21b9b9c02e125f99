#pragma once
// PDF files (and Illustrator files that carry one): every page's vector
// artwork as a document.
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"
#include "zarvik-editor/io/import_budget.h"

namespace imports {

// One document per page, or the sentence saying why there is none.
kv::Result<std::vector<model::Document>> read_pdf(std::string_view bytes, std::string_view format,
                                                  ImportBudget& budget);

}  // namespace imports
