/*
 * Reads PostScript text in one forward pass and returns its tokens as a list in which each
 * procedure is a nested value. A stack of open lists drives this: an open brace pushes a list, and
 * a close brace pops it, wraps it as a procedure and appends that to the list below. Comments,
 * embedded sections and eexec data are passed over before a token reaches that stack. The reading
 * methods share one position, and growth is charged to the heap's budget, so a large input ends
 * early with what was read so far.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "pdf_filters.h"
#include "pdf_objects.h"
#include "ps_value.h"

namespace imports {
namespace {

// The program's own list is on the stack too, so 256 braces may be open at once and the 257th ends
// the reading.
constexpr int kMaxBraces = 256;

bool space(char c) { return is_space(c); }
bool delim(char c) { return is_delim(c); }
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Integers, reals with exponent and radix numbers; false for other words.
bool parse_number(std::string_view w, PsValue& out) {
  if (w.empty()) return false;
  // Radix form, base#digits: 16#FF gives 15 * 16 + 15 = 255. A word that begins with # has no base
  // and fails below for want of digits.
  if (const auto hash = w.find('#'); hash != std::string_view::npos && hash > 0) {
    int base = 0;
    for (std::size_t i = 0; i < hash; ++i) {
      if (w[i] < '0' || w[i] > '9') return false;
      base = base * 10 + (w[i] - '0');
      // Checked at each digit, so a long run of digits cannot overflow base.
      if (base > 36) return false;
    }
    if (base < 2 || hash + 1 >= w.size()) return false;
    double v = 0;
    for (std::size_t i = hash + 1; i < w.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(w[i])));
      // 99 is above the largest base, so a character that is neither digit nor letter is refused
      // by the same test as a digit too high for the base.
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
      if (d >= base) return false;
      v = v * base + d;
    }
    out = PsValue::integer(v);
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (w[i] == '+' || w[i] == '-') neg = w[i++] == '-';
  double mant = 0;
  int frac = 0;
  bool digits = false, point = false, real = false;
  for (; i < w.size(); ++i) {
    const char c = w[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      // The digits on both sides of the point gather in one number; frac remembers how many of
      // them to shift back.
      mant = mant * 10 + (c - '0');
      if (point) ++frac;
    } else if (c == '.' && !point) {
      point = real = true;
    } else {
      // Whatever stops the digits must be an exponent. In 1.2.3 the second point stops them, so
      // the word is no number and becomes a name.
      break;
    }
  }
  if (!digits) return false;
  int exp = 0;
  if (i < w.size()) {
    if (w[i] != 'e' && w[i] != 'E') return false;
    ++i;
    bool eneg = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) eneg = w[i++] == '-';
    if (i >= w.size()) return false;
    for (; i < w.size(); ++i) {
      if (w[i] < '0' || w[i] > '9') return false;
      // The cap keeps a long exponent from overflowing the int.
      exp = std::min(exp * 10 + (w[i] - '0'), 9999);
    }
    if (eneg) exp = -exp;
    real = true;
  }
  // For -1.25e2, mant is 125, frac 2 and exp 2, so the value is 125 * 10^0, negated to -125.
  double v = mant * std::pow(10.0, exp - frac);
  if (neg) v = -v;
  // A point or an exponent makes a real even of a whole value such as 1e3, and so does a size
  // beyond the 32-bit integer range.
  out = real || std::fabs(v) > 2147483647.0 ? PsValue::real(v) : PsValue::integer(v);
  return true;
}

// Markers are compared with the start of a comment, so whatever follows them on the line does not
// matter.
struct Section {
  std::string_view begin, end;
};
constexpr Section kSections[] = {
    {"%%BeginData", "%%EndData"},       {"%%BeginBinary", "%%EndBinary"},
    {"%%BeginFont", "%%EndFont"},       {"%%BeginPreview", "%%EndPreview"},
    {"%%BeginDocument", "%%EndDocument"}, {"%AI9_PrivateDataBegin", "%AI9_PrivateDataEnd"},
    // The page background our EPS export paints: no object of the artwork.
    {"%KV_BeginBackground", "%KV_EndBackground"},
};

// Good for one run, since the position only moves forward. It holds a view of the text and a
// reference to the heap, so both must outlive it.
class Tokenizer {
 public:
  Tokenizer(std::string_view s, PsHeap& heap) : s_(s), heap_(heap), budget_(heap.budget()) {}

  PsArray run() {
    std::vector<std::vector<PsValue>> stack(1);
    while (!done_) {
      // The tokens may take three quarters of the budget; the program runs in
      // the rest.
      if (budget_.used > budget_.limit / 4 * 3) {
        budget_.partial = true;
        break;
      }
      PsValue v;
      // End markers count only while no procedure is open, which is when the stack holds just the
      // program's list.
      const int got = next(v, stack.size() == 1);
      if (got == 0) break;
      if (got == 2) {  // {
        if (stack.size() > kMaxBraces) break;
        stack.emplace_back();
        continue;
      }
      if (got == 3) {  // }
        // A close brace with nothing open is ignored; popping here would remove the program's own
        // list.
        if (stack.size() > 1) close_procedure(stack);
        continue;
      }
      add(stack.back(), std::move(v));
    }
    // Unclosed procedures are closed at the end.
    while (stack.size() > 1) close_procedure(stack);
    PsArray program;
    // Moves only the vector part. The program is not a body made by the heap, so its counted and
    // slot fields stay 0.
    static_cast<std::vector<PsValue>&>(program) = std::move(stack[0]);
    return program;
  }

 private:
  // Tokens are counted as they are read (the lists' room as it grows, and
  // long names), so a file of many small tokens stops at the budget rather
  // than at the end of memory.
  void add(std::vector<PsValue>& list, PsValue v) {
    // Only a change of capacity is charged: when the room grows from 4 values to 8, four values
    // are counted, and the appends that fill it cost nothing more.
    const std::size_t before = list.capacity();
    if (v.name.size() > 15) budget_.charge(v.name.size());
    if (v.kind == PsValue::Name) v.atom = heap_.atom(v.name);
    list.push_back(std::move(v));
    if (list.capacity() != before) budget_.charge((list.capacity() - before) * sizeof(PsValue));
  }
  // Needs at least two lists on the stack, as the finished procedure goes into the one below.
  void close_procedure(std::vector<std::vector<PsValue>>& stack) {
    std::vector<PsValue> items = std::move(stack.back());
    stack.pop_back();
    budget_.give(items.capacity() * sizeof(PsValue));  // counted again as the procedure's body
    // Inner procedures close first and already carry the flag, so a look at the direct items also
    // finds a //name nested deeper.
    const bool immediate = std::any_of(items.begin(), items.end(), [](const PsValue& v) { return v.immediate; });
    PsValue proc = heap_.array_of(std::move(items), PsValue::Proc);
    proc.immediate = immediate;
    add(stack.back(), std::move(proc));
  }

  std::string_view line_at(std::size_t p) const {
    const std::size_t e = s_.find_first_of("\r\n", p);
    return s_.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
  }
  // Stops at the line break, not after it; the caller's next search or whitespace loop passes it.
  void skip_line() {
    const std::size_t e = s_.find_first_of("\r\n", pos_);
    pos_ = e == std::string_view::npos ? s_.size() : e;
  }
  // Jumps past the matching end comment, counting nested sections of the kind.
  void skip_section(std::string_view begin, std::string_view end, bool font_resource) {
    // The opening line counts as depth 1 and is skipped first, or it would be counted again. A
    // nested pair takes the depth to 2, 1 and then 0.
    int depth = 1;
    skip_line();
    while (pos_ < s_.size() && depth > 0) {
      // Looks for any percent sign, not just one at a line start, so an end marker right behind
      // binary data is still found. Without an end marker the rest of the text is skipped.
      const std::size_t p = s_.find('%', pos_);
      if (p == std::string_view::npos) {
        pos_ = s_.size();
        return;
      }
      pos_ = p;
      const std::string_view line = line_at(p);
      if (starts(line, end)) --depth;
      else if (starts(line, begin) && (!font_resource || lower(line).find(" font") != std::string::npos)) ++depth;
      skip_line();
    }
  }

  // Comments: sections, end markers; true when the program ends here.
  bool comment(bool top) {
    const std::string_view line = line_at(pos_);
    if (top && (starts(line, "%%Trailer") || starts(line, "%AI12_CompressedData"))) return true;
    for (const auto& sec : kSections)
      if (starts(line, sec.begin)) {
        skip_section(sec.begin, sec.end, false);
        return false;
      }
    // Only font resources are skipped whole. For another resource just this line goes, and its
    // contents are read as program.
    if (starts(line, "%%BeginResource:") && lower(line).find(" font") != std::string::npos) {
      skip_section("%%BeginResource", "%%EndResource", true);
      return false;
    }
    skip_line();
    return false;
  }

  // 0 end, 1 value, 2 open brace, 3 close brace. What is skipped (stray
  // brackets, an encrypted font) loops here rather than recursing, so any
  // number of them costs no stack.
  int next(PsValue& v, bool top) {
    for (;;) {
      const int got = next_once(v, top);
      if (got >= 0) return got;
    }
  }

  // As next, or -1 when something was skipped.
  int next_once(PsValue& v, bool top) {
    for (;;) {
      while (pos_ < s_.size() && space(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return 0;
      if (s_[pos_] != '%') break;
      if (comment(top)) {
        done_ = true;
        return 0;
      }
    }
    const char c = s_[pos_];
    if (c == '{') { ++pos_; return 2; }
    if (c == '}') { ++pos_; return 3; }
    // Brackets become executable names, so unlike braces they do not nest lists here.
    if (c == '[' || c == ']') {
      ++pos_;
      v.kind = PsValue::Name;
      v.exec = true;
      v.name = std::string(1, c);
      return 1;
    }
    // Must come before the hex string case, which begins with the same character.
    if (c == '<' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == '<' || s_[pos_ + 1] == '~')) {
      if (s_[pos_ + 1] == '<') {
        pos_ += 2;
        v = PsValue::literal("<<");
        v.exec = true;
        return 1;
      }
      pos_ += 2;
      const std::size_t e = s_.find("~>", pos_);
      const std::string_view body = s_.substr(pos_, e == std::string_view::npos ? std::string_view::npos : e - pos_);
      pos_ = e == std::string_view::npos ? s_.size() : e + 2;
      v = heap_.string(decode_ascii85(body, budget_.left()));
      return 1;
    }
    if (c == '>' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') {
      pos_ += 2;
      v = PsValue::literal(">>");
      v.exec = true;
      return 1;
    }
    if (c == '(') {
      ++pos_;
      v = heap_.string(read_literal_string(s_, pos_));
      return 1;
    }
    if (c == '<') {
      ++pos_;
      v = heap_.string(read_hex_string(s_, pos_));
      return 1;
    }
    bool literal = false, immediate = false;
    // One slash makes a literal name. Two also set immediate, which close_procedure passes on to
    // the enclosing procedures.
    if (c == '/') {
      literal = true;
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] == '/') {
        ++pos_;
        immediate = true;
      }
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !space(s_[pos_]) && !delim(s_[pos_])) ++pos_;
    // The step forward is needed, or the same character would be met forever. A slash with no text
    // after it is not stray: it gives an empty literal name.
    if (pos_ == start && !literal) {  // stray ')' or '>'
      ++pos_;
      return -1;
    }
    const std::string_view w = s_.substr(start, pos_ - start);
    if (!literal && parse_number(w, v)) return 1;
    // Drops everything through cleartomark, whose length is the 11, or to the end of the text if
    // that word does not follow.
    if (!literal && w == "eexec") {
      const std::size_t e = s_.find("cleartomark", pos_);
      pos_ = e == std::string_view::npos ? s_.size() : e + 11;
      return -1;
    }
    v = PsValue::literal(std::string(w));
    v.exec = !literal;
    v.immediate = immediate;
    return 1;
  }

  std::string_view s_;
  PsHeap& heap_;
  // The heap's own budget, so charges made here and by the heap add up in one place.
  ImportBudget& budget_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

}  // namespace

PsArray ps_tokens(std::string_view src, PsHeap& heap) { return Tokenizer(src, heap).run(); }

}  // namespace imports
