#include "ps_interp.h"

#include "ps_machine.h"

namespace imports {

PsRun run_postscript(std::string_view source, bool illustrator, ImportBudget& budget, long max_tokens,
                     std::optional<Box> page) {
  PsHeap heap(budget);
  PsRun run;
  {
    const PsArray program = ps_tokens(source, heap);
    PsInterp in(illustrator, heap, max_tokens, page);
    in.run(program);
    run = in.result();
  }  // the program and the interpreter go first; the heap frees what they leave
  return run;
}

}  // namespace imports
