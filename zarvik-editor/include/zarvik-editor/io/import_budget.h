#pragma once
// What one import may hold at once. Every tab's engine shares one heap and an
// allocation failure ends them all, so readers count what they keep alive
// (decoded stream bytes, PostScript elements, painted points) and stop
// reading, as at their token cap, once the budget is spent.
#include <cstddef>

namespace imports {

struct ImportBudget {
  std::size_t limit = std::size_t{512} << 20;
  std::size_t used = 0;
  bool spent = false;  // once set, the reader winds down
  bool cut_short = false;  // a cap of the reader's own (tokens, operators) ended a part early

  std::size_t left() const { return used < limit ? limit - used : 0; }
  // False (and spent) when `n` more units do not fit.
  bool take(std::size_t n) {
    if (n > left()) {
      spent = true;
      return false;
    }
    used += n;
    return true;
  }
  void give(std::size_t n) { used = n < used ? used - n : 0; }
};

}  // namespace imports
