/*
 * Formats a color as # and six lowercase hex digits, leaving alpha out.
 */
#include "zarvik-core/model/color.h"

namespace model {

std::string to_hex(const Color& c) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

}  // namespace model
