/*
 * Turns doubles into shortest round-trip decimals and reads them back, whatever the locale.
 */
#include "zarvik-core/base/numtext.h"

#include <dragonbox/dragonbox.h>
#include <fast_float/fast_float.h>

#include <cmath>

namespace numtext {

Decimal shortest(double value) {
  Decimal out;
  out.negative = std::signbit(value);
  // Dragonbox takes only nonzero finite values; the sign is read before this, so -0.0 stays
  // negative.
  if (value == 0) return out;
  auto r = jkj::dragonbox::to_decimal(value);
  out.significand = r.significand;
  out.exponent = r.exponent;
  return out;
}

std::string significand_digits(const Decimal& d) { return std::to_string(d.significand); }

std::optional<double> parse_double(std::string_view text) {
  double v = 0;
  auto end = text.data() + text.size();
  auto r = fast_float::from_chars(text.data(), end, v);
  // The whole text must be one number: "1.5x" gives none.
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

}  // namespace numtext
