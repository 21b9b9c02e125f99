/*
 * Splits PDF bytes into tokens, builds values from them, and fills a PdfFile's object table and
 * trailer by searching for keywords. scan_objects puts a Lexer behind each accepted "obj"; value
 * passes a token from next to value_from, which recurses for arrays and dictionaries and calls
 * next for the rest. They share the lexer's position, so a lookahead that fails must put it back.
 * The lookups in PdfFile read the filled table and so belong after the scan. Text is copied into
 * values, but stream data stays a view, so the file's bytes must outlive the table.
 */
#include "pdf_objects.h"

#include <cmath>
#include <cstring>

namespace imports {

namespace {
// resolve returns a reference, so its null result needs an object that outlives the call.
const PdfValue kNull{};
}  // namespace

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Inner parentheses are kept as text and counted, and only the one that brings depth to 0 ends the
// string: "a(b)c)" gives "a(b)c". Without a closing bracket the text runs to the end of the input.
std::string read_literal_string(std::string_view s, std::size_t& pos) {
  std::string out;
  int depth = 1;
  while (pos < s.size()) {
    char ch = s[pos++];
    if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (--depth == 0) break;
    } else if (ch == '\\' && pos < s.size()) {
      // The escaped character replaces the backslash and is not tested as a bracket again, so "\("
      // leaves depth alone. An unknown escape such as "\q" falls through to the last push_back and
      // gives "q".
      ch = s[pos++];
      switch (ch) {
        case 'n': out.push_back('\n'); continue;
        case 'r': out.push_back('\r'); continue;
        case 't': out.push_back('\t'); continue;
        case 'b': out.push_back('\b'); continue;
        case 'f': out.push_back('\f'); continue;
        // A backslash before a line end joins the two lines and adds nothing; CR LF counts as one
        // line end.
        case '\r':
          if (pos < s.size() && s[pos] == '\n') ++pos;
          continue;
        case '\n': continue;
        default: break;
      }
      if (ch >= '0' && ch <= '7') {
        int v = ch - '0';
        // At most two digits follow the first: "\101" goes 1, 8, 65 and gives "A". "\777" makes
        // 511, of which the low byte 255 is kept.
        for (int k = 0; k < 2 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++k) v = v * 8 + (s[pos++] - '0');
        out.push_back(static_cast<char>(v & 255));
        continue;
      }
    }
    out.push_back(ch);
  }
  return out;
}

std::string read_hex_string(std::string_view s, std::size_t& pos) {
  std::string out;
  // The first digit of a pair waits here; -1 means none is waiting.
  int high = -1;
  while (pos < s.size() && s[pos] != '>') {
    const int d = hex_digit(s[pos++]);
    // Characters that are no hex digits are passed over, so a pair may be split by a space or a
    // line break.
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  // An odd last digit counts as if a 0 followed: "414>" gives the bytes 0x41 and 0x40.
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  if (pos < s.size()) ++pos;
  return out;
}

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
bool is_delim(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// With a repeated key the first entry wins, as value_from appends without looking for duplicates.
// The pointer goes into items and is void once items grows.
const PdfValue* PdfDict::find(std::string_view key) const {
  for (const auto& [k, v] : items)
    if (k == key) return &v;
  return nullptr;
}

void Lexer::skip_space() {
  while (pos_ < s_.size()) {
    const char c = s_[pos_];
    if (is_space(c)) {
      ++pos_;
    } else if (c == '%') {
      while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
    } else {
      break;
    }
  }
}

// Only the position is put back: if the token ran to the end of the source, touched_end_ stays
// set.
Token Lexer::peek() {
  const std::size_t save = pos_;
  Token t = next();
  pos_ = save;
  return t;
}

Token Lexer::next() {
  Token t = read_token();
  if (pos_ >= s_.size()) touched_end_ = true;
  return t;
}

Token Lexer::read_token() {
  skip_space();
  Token t;
  if (pos_ >= s_.size()) return t;
  const char c = s_[pos_];
  if (c == '[') { ++pos_; t.kind = Token::ArrayOpen; return t; }
  if (c == ']') { ++pos_; t.kind = Token::ArrayClose; return t; }
  // Double brackets are tested before the single "<" below, which would otherwise take a
  // dictionary for a hex string.
  if (c == '<' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '<') { pos_ += 2; t.kind = Token::DictOpen; return t; }
  if (c == '>' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') { pos_ += 2; t.kind = Token::DictClose; return t; }
  if (c == '(') {
    ++pos_;
    t.kind = Token::String;
    t.text = read_literal_string(s_, pos_);
    return t;
  }
  if (c == '<') {
    ++pos_;
    t.kind = Token::String;
    t.text = read_hex_string(s_, pos_);
    return t;
  }
  if (c == '/') {
    ++pos_;
    t.kind = Token::Name;
    while (pos_ < s_.size() && !is_space(s_[pos_]) && !is_delim(s_[pos_])) {
      const char ch = s_[pos_++];
      // "#" is already consumed here, so pos_ is at the first digit: "A#42" gives "AB". Without
      // two hex digits after it, "#" is an ordinary character.
      if (ch == '#' && pos_ + 1 < s_.size() && hex_digit(s_[pos_]) >= 0 && hex_digit(s_[pos_ + 1]) >= 0) {
        t.text.push_back(static_cast<char>(hex_digit(s_[pos_]) * 16 + hex_digit(s_[pos_ + 1])));
        pos_ += 2;
      } else {
        t.text.push_back(ch);
      }
    }
    return t;
  }
  if (c == '{' || c == '}' || c == ')' || c == '>') {  // stray: a one-character keyword
    // The word loop below stops at delimiters without moving, so without this step the same
    // character would be read for ever.
    ++pos_;
    t.kind = Token::Keyword;
    t.text = std::string(1, c);
    return t;
  }
  const std::size_t start = pos_;
  while (pos_ < s_.size() && !is_space(s_[pos_]) && !is_delim(s_[pos_])) ++pos_;
  const std::string_view word = s_.substr(start, pos_ - start);
  // Numbers: optional signs, digits, at most one point.
  std::size_t i = 0;
  // Each minus flips the sign, so "--5" reads as 5.
  bool neg = false;
  while (i < word.size() && (word[i] == '+' || word[i] == '-')) neg = (word[i++] == '-') != neg;
  bool digits = false, point = false, bad = false;
  double v = 0, scale = 1;
  for (; i < word.size(); ++i) {
    const char ch = word[i];
    if (ch >= '0' && ch <= '9') {
      digits = true;
      // After the point each digit weighs a tenth of the one before: "12.5" is 12, then 12 + 5 *
      // 0.1.
      if (point) { scale /= 10; v += (ch - '0') * scale; }
      else v = v * 10 + (ch - '0');
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      bad = true;
      break;
    }
  }
  // A lone "-" or "." has no digit, and "1.2.3" or "1e5" is bad, so they all become keywords.
  if (digits && !bad) {
    t.kind = Token::Number;
    t.num = neg ? -v : v;
    // "3." is equal to 3 but not an integer here, so it cannot begin a reference.
    t.integer = !point;
    return t;
  }
  t.kind = Token::Keyword;
  t.text = std::string(word);
  return t;
}

// `open` is the number of brackets already read and not yet closed. Both kinds of closing bracket
// count alike, so a mismatched pair still ends the skip.
void Lexer::skip_nested(int open) {
  // Iterative, so hostile nesting costs no stack.
  while (open > 0) {
    const Token t = next();
    if (t.kind == Token::End) return;
    if (t.kind == Token::ArrayOpen || t.kind == Token::DictOpen) ++open;
    if (t.kind == Token::ArrayClose || t.kind == Token::DictClose) --open;
  }
}

PdfValue Lexer::value(int depth) { return value_from(next(), depth); }

// Each value kept counts its record, its text and, for an array or a
// dictionary, its shared body.
bool Lexer::count(const PdfValue& v) {
  if (!budget_) return true;
  // A 20-byte text adds 20 to the record, while one of up to 15 bytes adds nothing.
  std::size_t n = sizeof(PdfValue) + (v.text.size() > 15 ? v.text.size() : 0);
  if (v.kind == PdfValue::Array || v.kind == PdfValue::Dict) n += 64;
  return budget_->take(n);
}

PdfValue Lexer::value_from(Token t, int depth) {
  PdfValue v;
  if (budget_ && budget_->spent) {
    // Nothing more is kept: what follows reads as null, without nesting.
    if (t.kind == Token::ArrayOpen || t.kind == Token::DictOpen) skip_nested(1);
    return v;
  }
  switch (t.kind) {
    case Token::Number: {
      v.kind = PdfValue::Number;
      v.num = t.num;
      // "n g R" is a reference, when n can be an object number.
      if (t.integer && t.num >= 0 && t.num <= PdfValue::kMaxObjectNumber) {
        // In "[1 2 3]" the 1 looks ahead at 2 and 3, finds no R, and the position goes back so
        // that 2 is read as a value of its own. In "12 0 R" num stays 12 and the generation is
        // dropped.
        const std::size_t save = pos_;
        const Token g = next();
        if (g.kind == Token::Number && g.integer) {
          const Token r = next();
          if (r.kind == Token::Keyword && r.text == "R") {
            v.kind = PdfValue::Ref;
            count(v);
            return v;
          }
        }
        pos_ = save;
      }
      count(v);
      return v;
    }
    case Token::String:
      v.kind = PdfValue::String;
      v.text = std::move(t.text);
      // Text that does not fit the budget is dropped for a null; numbers, keywords and containers
      // are returned even when their count fails.
      if (!count(v)) return {};
      return v;
    case Token::Name:
      v.kind = PdfValue::Name;
      v.text = std::move(t.text);
      if (!count(v)) return {};
      return v;
    // Words other than true and false, "null" and stray brackets among them, come out as null
    // values.
    case Token::Keyword:
      if (t.text == "true" || t.text == "false") {
        v.kind = PdfValue::Bool;
        v.num = t.text == "true";
      }
      count(v);
      return v;
    case Token::ArrayOpen: {
      if (depth >= kMaxNesting) { skip_nested(1); return v; }
      auto arr = std::make_shared<PdfArray>();
      for (;;) {
        Token n = next();
        if (n.kind == Token::End || n.kind == Token::ArrayClose) break;
        if (n.kind == Token::DictClose) continue;
        // An array left open ends at these keywords instead of swallowing the objects after it.
        if (n.kind == Token::Keyword && (n.text == "endobj" || n.text == "stream")) break;
        PdfValue item = value_from(std::move(n), depth + 1);
        // Items beyond the cap have still been parsed, which keeps the position right for what
        // follows.
        if (arr->size() < max_items_) arr->push_back(std::move(item));
      }
      v.kind = PdfValue::Array;
      v.array = std::move(arr);
      count(v);
      return v;
    }
    case Token::DictOpen: {
      if (depth >= kMaxNesting) { skip_nested(1); return v; }
      auto d = std::make_shared<PdfDict>();
      for (;;) {
        Token k = next();
        if (k.kind == Token::End || k.kind == Token::DictClose) break;
        if (k.kind == Token::Keyword && (k.text == "endobj" || k.text == "stream")) break;
        // Where a key is due, anything but a name is skipped until the next name turns up.
        if (k.kind != Token::Name) continue;
        Token n = next();
        // A key with no value before the closing bracket is dropped.
        if (n.kind == Token::DictClose || n.kind == Token::End) break;
        PdfValue item = value_from(std::move(n), depth + 1);
        if (d->items.size() < max_items_) d->items.emplace_back(std::move(k.text), std::move(item));
      }
      v.kind = PdfValue::Dict;
      v.dict = std::move(d);
      count(v);
      return v;
    }
    default:
      return v;
  }
}

// The result is v itself or an entry of objects, so it lives only as long as they do. A cycle such
// as 5 to 6 to 5 uses up the 32 rounds, still stands on a reference, and gives kNull.
const PdfValue& PdfFile::resolve(const PdfValue& v) const {
  const PdfValue* p = &v;
  for (int i = 0; i < 32 && p->kind == PdfValue::Ref; ++i) {
    auto it = objects.find(p->ref());
    if (it == objects.end()) return kNull;
    p = &it->second;
  }
  return p->kind == PdfValue::Ref ? kNull : *p;
}

// A missing key, a null value and a reference to a missing object all give nullptr, so callers
// have one case to test.
const PdfValue* PdfFile::get(const PdfDict& d, std::string_view key) const {
  const PdfValue* v = d.find(key);
  if (!v) return nullptr;
  const PdfValue& r = resolve(*v);
  return r.kind == PdfValue::Null ? nullptr : &r;
}

const PdfDict* PdfFile::dict(const PdfValue& v) const {
  const PdfValue& r = resolve(v);
  return (r.kind == PdfValue::Dict || r.kind == PdfValue::Stream) ? r.dict.get() : nullptr;
}

// `out` is written only on success, so a caller can set a default first, as read_pdf does for the
// rotation. A long run of digits can overflow to infinity, which is refused here.
bool PdfFile::number(const PdfValue* v, double& out) const {
  if (!v) return false;
  const PdfValue& r = resolve(*v);
  if (r.kind != PdfValue::Number || !std::isfinite(r.num)) return false;
  out = r.num;
  return true;
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Start of "N G " before `at` (the "obj" keyword), or npos.
std::size_t object_header(std::string_view s, std::size_t at, std::uint32_t& number) {
  // Reads backwards from the keyword: in "12 0 obj" it passes the space, the 0, the next space and
  // then 12, which becomes the number.
  std::size_t i = at;
  // This also turns down the "obj" inside "endobj", which has a letter before it.
  if (i == 0 || !is_space(s[i - 1])) return std::string_view::npos;
  while (i > 0 && is_space(s[i - 1])) --i;
  const std::size_t gen_end = i;
  while (i > 0 && digit(s[i - 1])) --i;
  if (i == gen_end || i == 0 || !is_space(s[i - 1])) return std::string_view::npos;
  while (i > 0 && is_space(s[i - 1])) --i;
  const std::size_t num_end = i;
  while (i > 0 && digit(s[i - 1])) --i;
  // Ten digits at most keep the 64-bit sum from overflowing; the range check below then refuses a
  // number like 5000000000.
  if (i == num_end || num_end - i > 10) return std::string_view::npos;
  std::uint64_t n = 0;
  for (std::size_t k = i; k < num_end; ++k) n = n * 10 + static_cast<unsigned>(s[k] - '0');
  if (n > 0xffffffffu) return std::string_view::npos;
  number = static_cast<std::uint32_t>(n);
  return i;
}

// Stream data after the "stream" keyword at `pos`; returns the position
// after it.
std::size_t stream_data(std::string_view s, std::size_t pos, const PdfDict& dict, std::string_view& data) {
  // Takes one line end only, as CR, LF or both; further line ends belong to the data.
  if (pos < s.size() && s[pos] == '\r') ++pos;
  if (pos < s.size() && s[pos] == '\n') ++pos;
  const PdfValue* len = dict.find("Length");
  // A Length given as a reference has another kind and goes to the search below. The upper bound
  // keeps the end inside the file and the cast in range.
  if (len && len->kind == PdfValue::Number && len->num >= 0 && len->num <= static_cast<double>(s.size() - pos)) {
    const std::size_t end = pos + static_cast<std::size_t>(len->num);
    std::size_t k = end;
    while (k < s.size() && is_space(s[k])) ++k;
    // Length is believed only if "endstream" follows it, with nothing but white space between.
    if (s.substr(k, 9) == "endstream") {
      data = s.substr(pos, end - pos);
      return k + 9;
    }
  }
  const std::size_t end = s.find("endstream", pos);
  if (end == std::string_view::npos) {
    data = s.substr(pos);
    return s.size();
  }
  std::size_t stop = end;
  // LF goes before CR so that a CR LF pair is removed whole; the comparison with pos protects
  // empty data.
  if (stop > pos && s[stop - 1] == '\n') --stop;
  if (stop > pos && s[stop - 1] == '\r') --stop;
  data = s.substr(pos, stop - pos);
  return end + 9;
}

// Replacing in place keeps the keys unique and makes the last writer win, so a later trailer
// overrides an earlier one key by key.
void put(PdfDict& d, std::string_view key, const PdfValue& v) {
  for (auto& [k, old] : d.items)
    if (k == key) {
      old = v;
      return;
    }
  d.items.emplace_back(std::string(key), v);
}

}  // namespace

void scan_objects(PdfFile& file, ImportBudget& budget) {
  const std::string_view s = file.bytes;
  std::size_t at = 0;
  while ((at = s.find("obj", at)) != std::string_view::npos && !budget.spent) {
    const std::size_t after = at + 3;
    std::uint32_t number = 0;
    // The keyword must stand alone: "object" fails the first test, and text without two numbers
    // before it fails the second.
    if ((after < s.size() && !is_space(s[after]) && !is_delim(s[after])) ||
        object_header(s, at, number) == std::string_view::npos) {
      at = after;
      continue;
    }
    Lexer lex(s, after, budget);
    PdfValue v = lex.value();
    std::size_t next = lex.pos();
    // Work is charged by the bytes parsed: 130 bytes make 130 / 64 + 1 = 3 steps. Stream data is
    // not in this sum, as `next` is still the end of the value.
    budget.step((next - after) / 64 + 1);
    if (v.kind == PdfValue::Dict) {
      const Token t = lex.next();
      if (t.kind == Token::Keyword && t.text == "stream") {
        // The keyword must be followed by its line end, not run on.
        v.kind = PdfValue::Stream;
        // Moving `next` beyond the data keeps an "obj" inside a stream from being taken for an
        // object.
        next = stream_data(s, lex.pos(), *v.dict, v.data);
      }
    }
    // A number found twice keeps the object later in the file.
    if (budget.take(kObjectEntryBytes)) file.objects[number] = std::move(v);
    at = std::max(next, after);
  }
  // Each trailer's scan goes on after its dictionary: one left open runs to
  // the end of the file, and reading every "trailer" inside it again made
  // the scan quadratic.
  at = 0;
  while ((at = s.find("trailer", at)) != std::string_view::npos && !budget.spent) {
    Lexer lex(s, at + 7, budget);
    const PdfValue v = lex.value();
    if (v.kind == PdfValue::Dict)
      for (const auto& [k, val] : v.dict->items) put(file.trailer, k, val);
    budget.step((lex.pos() - at) / 64 + 1);
    at = std::max(lex.pos(), at + 7);
  }
  // A file with cross-reference streams can lack the "trailer" keyword and keep these keys in a
  // stream's dictionary. The table is in number order, so the highest-numbered object with a Root
  // decides.
  if (!file.trailer.find("Root")) {
    for (const auto& [n, v] : file.objects) {
      const PdfDict* d = (v.kind == PdfValue::Dict || v.kind == PdfValue::Stream) ? v.dict.get() : nullptr;
      if (!d || !d->find("Root")) continue;
      for (const char* key : {"Root", "Encrypt", "Info"})
        if (const PdfValue* x = d->find(key)) put(file.trailer, key, *x);
    }
  }
}

}  // namespace imports
