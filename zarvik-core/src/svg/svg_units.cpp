/*
 * Turns the text of SVG lengths, number lists and view boxes into plain values, and works out the
 * transform that fits a view box into a viewport. Text is cut into pieces or into number and unit
 * first, and every number then goes through one parser, so the same number syntax holds
 * throughout. Readers of a single value answer bad text with nothing rather than a default. No
 * state is kept between calls, and the font size and percentage bases come from the caller's
 * frame.
 */
#include "svg_units.h"

#include <cmath>
#include <string>

#include "zarvik-core/base/numtext.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-core/svg/svg.h"

namespace svg {
namespace {

bool unit_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct Split {
  std::string_view number;
  std::string unit;  // lower case
};

// Cuts off the run of letters and percent signs at the end, so "2.5MM" gives "2.5" and "mm". The
// number part still points into the text and has not been checked.
Split split(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && unit_char(text[end - 1])) --end;
  // "1e3" ends in a digit; "inf" and "nan" are numbers of their own.
  if (end == 0) return {text, ""};
  return {text.substr(0, end), lower(text.substr(end))};
}

// User units per unit, at 96 to the inch: an inch holds 25.4 mm, or 101.6 quarter millimetres for
// "q". Expects lower case, as split() gives it.
std::optional<double> physical(const std::string& unit) {
  if (unit == "mm") return 96.0 / 25.4;
  if (unit == "cm") return 96.0 / 2.54;
  if (unit == "in") return 96.0;
  if (unit == "pt") return 96.0 / 72.0;
  if (unit == "pc") return 16.0;
  if (unit == "q") return 96.0 / 101.6;
  return std::nullopt;
}

// The share of the spare room that goes before the box; names other than Min and Max centre it.
double align_share(std::string_view a) {
  if (a == "Min") return 0;
  if (a == "Max") return 1;
  return 0.5;
}

bool is_separator(char32_t c) { return c == U',' || unicode::is_white_space(c); }

// Decodes one UTF-8 character at i, advancing i; invalid bytes come back as
// themselves so they never count as separators.
char32_t next_char(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length. For E3 80 80 that is 3, and the payload bits 3, 0,
  // 0 join six at a time into U+3000.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xc0) != 0x80) {
      // Only the lead byte is used up, so the byte that broke the sequence is decoded afresh by
      // the next call.
      i += 1;
      return b;
    }
    c = (c << 6) | (cb & 0x3f);
  }
  i += len;
  return c;
}

}  // namespace

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return unicode::trim(s);
}

// The pieces are views into the text, which must outlive them.
std::vector<std::string_view> list_items(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0, start = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) {
      const std::string_view piece = trim(text.substr(start, end - start));
      if (!piece.empty()) out.push_back(piece);
    }
  };
  while (i < text.size()) {
    // Kept because next_char() moves i past the whole character, and a separator may be several
    // bytes long: the piece ends here and the next begins at the new i.
    const std::size_t at = i;
    if (is_separator(next_char(text, i))) {
      flush(at);
      start = i;
    }
  }
  flush(text.size());
  return out;
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The reader below takes no leading "+"; the number syntax allows one.
  if (text.front() == '+') {
    text.remove_prefix(1);
    // Without this, "+-5" would lose its plus and be read as -5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  }
  return numtext::parse_double(text);
}

std::vector<double> parse_numbers(std::string_view text) {
  std::vector<double> out;
  for (std::string_view piece : list_items(text))
    if (auto v = parse_number(piece)) out.push_back(*v);
  return out;
}

std::optional<double> parse_length(std::string_view text, const LengthFrame& frame, Axis axis) {
  if (auto plain = parse_number(text)) return plain;
  const Split s = split(text);
  if (s.number.empty()) return std::nullopt;
  auto v = parse_number(s.number);
  if (!v) return std::nullopt;
  if (s.unit == "px") return *v;
  if (auto k = physical(s.unit)) return *v * *k;
  if (s.unit == "em") return *v * frame.font_size;
  if (s.unit == "ex") return *v * frame.font_size / 2;
  if (s.unit == "%") {
    // The third case is the diagonal over the square root of two: in a 300 by 400 frame the base
    // is about 353.6, so 50% is about 176.8.
    const double base = axis == Axis::X   ? frame.width
                        : axis == Axis::Y ? frame.height
                                          : std::sqrt((frame.width * frame.width + frame.height * frame.height) / 2);
    return *v / 100 * base;
  }
  return std::nullopt;
}

bool has_physical_unit(std::string_view text) {
  if (parse_number(text)) return false;
  const Split s = split(text);
  return !s.number.empty() && parse_number(s.number) && physical(s.unit);
}

std::optional<ViewBox> parse_view_box(std::string_view text) {
  const std::vector<double> n = parse_numbers(text);
  if (n.size() != 4) return std::nullopt;
  for (double v : n)
    if (!std::isfinite(v)) return std::nullopt;
  // view_box_transform() divides by both sizes, so neither may be zero.
  if (!(n[2] > 0) || !(n[3] > 0)) return std::nullopt;
  return ViewBox{n[0], n[1], n[2], n[3]};
}

model::Transform view_box_transform(const ViewBox& box, double x, double y, double width, double height,
                                    std::string_view preserve) {
  // "[defer] <align> [meet | slice]"
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < preserve.size()) {
    while (at < preserve.size() && (preserve[at] == ' ' || preserve[at] == ',')) ++at;
    std::size_t end = at;
    while (end < preserve.size() && preserve[end] != ' ' && preserve[end] != ',') ++end;
    if (end > at) words.push_back(preserve.substr(at, end - at));
    at = end;
  }
  if (!words.empty() && words.front() == "defer") words.erase(words.begin());
  std::string_view align = words.empty() ? "xMidYMid" : words[0];
  const bool slice = words.size() > 1 && words[1] == "slice";
  double sx = width / box.width, sy = height / box.height;
  // Each axis stretches on its own, and the offsets bring the box's corner to the viewport's.
  if (align == "none") return {sx, 0, 0, sy, x - box.x * sx, y - box.y * sy};
  double ax = 0.5, ay = 0.5;
  if (align.size() == 8 && align[0] == 'x' && align[4] == 'Y') {
    ax = align_share(align.substr(1, 3));
    ay = align_share(align.substr(5, 3));
  }
  // The smaller scale keeps the whole box in view; the larger covers the viewport and lets the box
  // overflow.
  const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
  // A 100 by 50 box at the origin in a 200 by 200 viewport has scales 2 and 4. Meet takes 2,
  // leaving 100 of height, so xMidYMid shifts y by 50; slice takes 4, the spare width is -200, and
  // x shifts by -100.
  return {s, 0, 0, s, x + (width - box.width * s) * ax - box.x * s, y + (height - box.height * s) * ay - box.y * s};
}

}  // namespace svg
