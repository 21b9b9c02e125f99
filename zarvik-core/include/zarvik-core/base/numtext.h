#pragma once
// Number text shared by every writer and reader: the shortest decimal digits
// that read back to the same double, and locale-independent parsing. Each
// writer (JSON, SVG path data, colours) lays the digits out its own way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numtext {

// value = (negative ? -1 : 1) * significand * 10^exponent, with the fewest
// significant digits that round-trip. Only for finite values; zero gives
// significand 0 and exponent 0.
struct Decimal {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

Decimal shortest(double value);

// The significand's digits, most significant first ("0" for zero).
std::string significand_digits(const Decimal& d);

// Parses the whole text as a decimal floating-point number (no leading or
// trailing white space, no hexadecimal); independent of the C locale.
std::optional<double> parse_double(std::string_view text);

}  // namespace numtext
