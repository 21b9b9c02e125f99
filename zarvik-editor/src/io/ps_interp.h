#pragma once
// The PostScript interpreter: runs a program's tokens and records every
// painted path. There are no PostScript errors; what does not apply is
// skipped.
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

PsRun run_postscript(const PsArray& program, bool illustrator, ImportBudget& budget,
                     long max_tokens = kMaxPsTokens);

}  // namespace imports
