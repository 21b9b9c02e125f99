#pragma once
// The PostScript interpreter: runs a program and records every painted path.
// There are no PostScript errors; what does not apply is skipped.
#include <optional>
#include <string_view>
#include <vector>

#include "pdf_content.h"
#include "ps_value.h"
#include "zarvik-editor/io/import_budget.h"
#include "zarvik-editor/io/import_build.h"

namespace imports {

inline constexpr long kMaxPsTokens = 20000000;

struct PsRun {
  std::vector<PaintedPath> painted;
  long tokens = 0;
};

// Tokenizes and runs `source` on a page of the given box (in points; a
// letter page without one); every value it made is freed before this
// returns.
PsRun run_postscript(std::string_view source, bool illustrator, ImportBudget& budget,
                     long max_tokens = kMaxPsTokens, std::optional<Box> page = std::nullopt);

}  // namespace imports
