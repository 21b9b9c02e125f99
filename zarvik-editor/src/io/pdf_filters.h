#pragma once
// Stream decoding: the filters in order, the predictors after Flate and LZW.
#include <string>

#include "pdf_objects.h"
#include "zarvik-core/base/result.h"
#include "zarvik-editor/io/import_budget.h"

namespace imports {

// Base-85 up to "~>" (also PostScript's <~ ~> strings), ending once the
// output reaches `cap` bytes.
std::string decode_ascii85(std::string_view in, std::size_t cap);

inline constexpr std::size_t kFlateCap = 268435456;

// The decoded bytes, counted in `budget` (the caller gives them back), or
// "stream filter X is not supported". A stream cut short because the budget
// had less room than the filter's own cap leaves the budget spent.
kv::Result<std::string> decode_stream(const PdfFile& file, const PdfValue& stream, ImportBudget& budget);

}  // namespace imports
