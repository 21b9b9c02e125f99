#include "ps_interp.h"

#include "ps_machine.h"

namespace imports {

PsRun run_postscript(const PsArray& program, bool illustrator, ImportBudget& budget, long max_tokens) {
  PsInterp in(illustrator, budget, max_tokens);
  in.run(program);
  return in.result();
}

}  // namespace imports
