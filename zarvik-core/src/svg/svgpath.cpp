#include "zarvik-core/svg/svgpath.h"

#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/base/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace svgpath {

using curve::BezPath;
using curve::Point;

namespace {

constexpr const char* kBadNumber = "Unable to parse a number";
constexpr const char* kEof = "Unexpected EOF";
constexpr const char* kNoMove = "Uninitialized path (missing moveto command)";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  char peek() const { return text[pos]; }
  void skip_space() {
    while (!at_end() && is_space(peek())) ++pos;
  }
  // White space with at most one comma in it, as between two arguments.
  void skip_separator() {
    skip_space();
    if (!at_end() && peek() == ',') {
      ++pos;
      skip_space();
    }
  }
  // Whether a number starts here (after white space).
  bool number_next() {
    skip_space();
    if (at_end()) return false;
    char c = peek();
    return is_digit(c) || c == '-' || c == '+' || c == '.';
  }

  kv::Result<double> number() {
    skip_separator();
    if (at_end()) return kv::fail(kEof);
    std::size_t begin = pos, p = pos;
    if (text[p] == '-' || text[p] == '+') ++p;
    std::size_t int_digits = 0, frac_digits = 0;
    while (p < text.size() && is_digit(text[p])) ++p, ++int_digits;
    if (p < text.size() && text[p] == '.') {
      ++p;
      while (p < text.size() && is_digit(text[p])) ++p, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return kv::fail(kBadNumber);
    // An exponent only counts with digits after it ("1e" is 1, then "e").
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < text.size() && (text[q] == '-' || text[q] == '+')) ++q;
      if (q < text.size() && is_digit(text[q])) {
        while (q < text.size() && is_digit(text[q])) ++q;
        p = q;
      }
    }
    std::string_view token = text.substr(begin, p - begin);
    if (token.front() == '+') token.remove_prefix(1);
    auto v = numtext::parse_double(token);
    if (!v || !std::isfinite(*v)) return kv::fail(kBadNumber);
    pos = p;
    return *v;
  }

  kv::Result<bool> flag() {
    skip_separator();
    if (at_end()) return kv::fail(kEof);
    char c = peek();
    if (c != '0' && c != '1') return kv::fail(kBadNumber);
    ++pos;
    return c == '1';
  }

  kv::Result<Point> point() {
    KV_TRY(double x, number());
    KV_TRY(double y, number());
    return Point{x, y};
  }
};

// The text of one character starting at `pos`, UTF-8 sequence included.
std::string char_at(std::string_view text, std::size_t pos) {
  std::size_t n = 1;
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead >= 0xF0) n = 4;
  else if (lead >= 0xE0) n = 3;
  else if (lead >= 0xC0) n = 2;
  return std::string(text.substr(pos, n));
}

}  // namespace

kv::Result<BezPath> parse(std::string_view text) {
  Reader r{text};
  BezPath path;
  path.els.reserve(text.size() / 16);
  bool started = false;     // a move-to has been read
  bool after_close = false; // the last element was a close
  Point current, start;
  Point last_cubic_ctrl, last_quad_ctrl;
  char prev_cmd = 0;

  // Drawing right after a close continues from the closed subpath's start.
  auto reopen = [&] {
    if (after_close) {
      path.move_to(current);
      after_close = false;
    }
  };

  r.skip_space();
  while (!r.at_end()) {
    char c = r.peek();
    bool relative = c >= 'a' && c <= 'z';
    char cmd = relative ? static_cast<char>(c - 'a' + 'A') : c;
    if (std::string_view("MLHVCSQTAZ").find(cmd) == std::string_view::npos)
      return kv::fail("Unknown command, \"" + char_at(text, r.pos) + "\"");
    if (!started && cmd != 'M') return kv::fail(kNoMove);
    ++r.pos;
    auto rel = [&](Point p) { return relative ? Point{current.x + p.x, current.y + p.y} : p; };

    bool first = true;
    do {
      switch (cmd) {
        case 'M': {
          KV_TRY(Point p, r.point());
          p = rel(p);
          if (first) {
            path.move_to(p);
            start = p;
            started = true;
            after_close = false;
          } else {
            path.line_to(p);
          }
          current = p;
          break;
        }
        case 'L': {
          KV_TRY(Point p, r.point());
          reopen();
          current = rel(p);
          path.line_to(current);
          break;
        }
        case 'H': {
          KV_TRY(double x, r.number());
          reopen();
          current = {relative ? current.x + x : x, current.y};
          path.line_to(current);
          break;
        }
        case 'V': {
          KV_TRY(double y, r.number());
          reopen();
          current = {current.x, relative ? current.y + y : y};
          path.line_to(current);
          break;
        }
        case 'C': {
          KV_TRY(Point c1, r.point());
          KV_TRY(Point c2, r.point());
          KV_TRY(Point p, r.point());
          reopen();
          c1 = rel(c1), c2 = rel(c2), p = rel(p);
          path.curve_to(c1, c2, p);
          last_cubic_ctrl = c2;
          current = p;
          break;
        }
        case 'S': {
          KV_TRY(Point c2, r.point());
          KV_TRY(Point p, r.point());
          reopen();
          bool reflect = prev_cmd == 'C' || prev_cmd == 'S';
          Point c1 = reflect ? current * 2.0 - last_cubic_ctrl : current;
          c2 = rel(c2), p = rel(p);
          path.curve_to(c1, c2, p);
          last_cubic_ctrl = c2;
          current = p;
          break;
        }
        case 'Q': {
          KV_TRY(Point q, r.point());
          KV_TRY(Point p, r.point());
          reopen();
          q = rel(q), p = rel(p);
          path.quad_to(q, p);
          last_quad_ctrl = q;
          current = p;
          break;
        }
        case 'T': {
          KV_TRY(Point p, r.point());
          reopen();
          bool reflect = prev_cmd == 'Q' || prev_cmd == 'T';
          Point q = reflect ? current * 2.0 - last_quad_ctrl : current;
          p = rel(p);
          path.quad_to(q, p);
          last_quad_ctrl = q;
          current = p;
          break;
        }
        case 'A': {
          KV_TRY(double rx, r.number());
          KV_TRY(double ry, r.number());
          KV_TRY(double rotation, r.number());
          KV_TRY(bool large, r.flag());
          KV_TRY(bool sweep, r.flag());
          KV_TRY(Point p, r.point());
          reopen();
          p = rel(p);
          curve::append_svg_arc(path, current, {rx, ry}, rotation * (std::numbers::pi / 180), large, sweep, p,
                                kArcTolerance);
          current = p;
          break;
        }
        case 'Z':
          if (!after_close) path.close_path();
          after_close = true;
          current = start;
          break;
      }
      prev_cmd = cmd;
      first = false;
      if (cmd == 'Z') break;
      // Further argument groups repeat the command (a move-to's as line-tos).
      r.skip_space();
      if (!r.at_end() && r.peek() == ',') {
        ++r.pos;
        if (!r.number_next()) return r.at_end() ? kv::Result<BezPath>(kv::fail(kEof)) : kv::fail(kBadNumber);
      }
    } while (r.number_next());
    r.skip_space();
  }
  return path;
}

void append_number(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // Whole numbers below 2^53 are their own shortest digits; most
  // coordinates of drawn shapes are, and this skips the digit search.
  char buf[32];
  if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v)) {
    char* p = buf;
    if (std::signbit(v)) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, static_cast<std::uint64_t>(std::fabs(v))).ptr;
    out.append(buf, p);
    return;
  }
  numtext::Decimal d = numtext::shortest(v);
  if (d.negative) out += '-';
  const char* digits = buf;
  const int n = static_cast<int>(std::to_chars(buf, buf + sizeof buf, d.significand).ptr - buf);
  if (d.exponent >= 0) {
    out.append(digits, static_cast<std::size_t>(n));
    if (d.significand != 0) out.append(static_cast<std::size_t>(d.exponent), '0');
  } else if (n + d.exponent > 0) {
    auto whole = static_cast<std::size_t>(n + d.exponent);
    out.append(digits, whole);
    out += '.';
    out.append(digits + whole, static_cast<std::size_t>(n) - whole);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-(n + d.exponent)), '0');
    out.append(digits, static_cast<std::size_t>(n));
  }
}

std::string format_number(double v) {
  std::string s;
  append_number(s, v);
  return s;
}

namespace {

constexpr std::uint64_t kPow10[kMaxFixedPlaces + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                       100000000, 1000000000};

// Writes the number ending at `end` (backwards) and returns where it starts;
// nullptr when it does not fit the fixed form. `end` has 32 bytes before it.
char* fixed_digits(char* end, double v, int places) {
  const double scaled = v * static_cast<double>(kPow10[places]);
  // Beyond 2^53 the scaled value has no fraction left to round: the
  // shortest form says it as well, and the integer stays exact below that.
  if (!(std::fabs(scaled) < 9007199254740992.0)) return nullptr;
  std::uint64_t r = static_cast<std::uint64_t>(std::fabs(scaled) + 0.5);
  char* p = end;
  int left = places;
  // Trailing zeros of the fraction are dropped, and the point with them.
  while (left > 0 && r % 10 == 0) r /= 10, --left;
  if (left > 0) {
    for (; left > 0; --left, r /= 10) *--p = static_cast<char>('0' + r % 10);
    *--p = '.';
  }
  // The whole part two digits at a time.
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (r >= 100) {
    const std::size_t k = static_cast<std::size_t>(r % 100) * 2;
    r /= 100;
    *--p = pairs[k + 1];
    *--p = pairs[k];
  }
  if (r >= 10) {
    const std::size_t k = static_cast<std::size_t>(r) * 2;
    *--p = pairs[k + 1];
    *--p = pairs[k];
  } else {
    *--p = static_cast<char>('0' + r);
  }
  if (scaled < 0 && !(p[0] == '0' && p + 1 == end)) *--p = '-';
  return p;
}

// The element letters and separators of append(), each point through `number`.
template <class Number>
void append_with(std::string& out, const BezPath& path, Number&& number) {
  const std::size_t start = out.size();
  // Grown by doubling: libc++ reserves exactly what is asked, and appending
  // path after path to one long text would copy it every time.
  const std::size_t wanted = start + path.size() * 32;
  if (wanted > out.capacity()) out.reserve(std::max(wanted, 2 * out.capacity()));
  for (const curve::PathEl& el : path.els) {
    if (out.size() != start) out += ' ';
    switch (el.kind) {
      case curve::ElKind::move_to: out += 'M'; break;
      case curve::ElKind::line_to: out += 'L'; break;
      case curve::ElKind::quad_to: out += 'Q'; break;
      case curve::ElKind::curve_to: out += 'C'; break;
      case curve::ElKind::close: out += 'Z'; break;
    }
    for (int i = 0; i < el.point_count(); ++i) {
      if (i) out += ' ';
      const Point p = el.p[static_cast<std::size_t>(i)];
      number(out, p.x);
      out += ',';
      number(out, p.y);
    }
  }
}

}  // namespace

void append_fixed_number(std::string& out, double v, int places) {
  places = std::clamp(places, 0, kMaxFixedPlaces);
  char buf[32];
  char* const end = buf + sizeof buf;
  const char* p = fixed_digits(end, v, places);
  if (!p) return append_number(out, v);
  out.append(p, static_cast<std::size_t>(end - p));
}

void append(std::string& out, const BezPath& path) {
  append_with(out, path, [](std::string& o, double v) { append_number(o, v); });
}

void append_fixed(std::string& out, const BezPath& path, int places) {
  places = std::clamp(places, 0, kMaxFixedPlaces);
  const std::size_t start = out.size();
  const std::size_t wanted = start + path.size() * 24;
  if (wanted > out.capacity()) out.reserve(std::max(wanted, 2 * out.capacity()));
  // Each element is laid out on the stack and appended once; a number's
  // digits are copied at a fixed 32 bytes (at most 19 of them count), so
  // the buffer keeps that much room past the longest element.
  char buf[256];
  for (const curve::PathEl& el : path.els) {
    std::size_t n = 0;
    if (out.size() != start) buf[n++] = ' ';
    switch (el.kind) {
      case curve::ElKind::move_to: buf[n++] = 'M'; break;
      case curve::ElKind::line_to: buf[n++] = 'L'; break;
      case curve::ElKind::quad_to: buf[n++] = 'Q'; break;
      case curve::ElKind::curve_to: buf[n++] = 'C'; break;
      case curve::ElKind::close: buf[n++] = 'Z'; break;
    }
    auto number = [&](double v) {
      char digits[64];
      char* const end = digits + 32;
      const char* p = fixed_digits(end, v, places);
      if (!p) {  // too large for the fixed form: its own way, straight on
        out.append(buf, n);
        n = 0;
        append_number(out, v);
        return;
      }
      std::memcpy(buf + n, p, 32);
      n += static_cast<std::size_t>(end - p);
    };
    for (int i = 0; i < el.point_count(); ++i) {
      if (i) buf[n++] = ' ';
      const Point p = el.p[static_cast<std::size_t>(i)];
      number(p.x);
      buf[n++] = ',';
      number(p.y);
    }
    out.append(buf, n);
  }
}

std::string write(const BezPath& path) {
  std::string out;
  append(out, path);
  return out;
}

}  // namespace svgpath
