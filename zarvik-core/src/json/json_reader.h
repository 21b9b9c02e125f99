#pragma once
// The JSON text scanner under the streaming reader: white space, literals,
// numbers, strings, list and object punctuation, and the syntax messages
// with their positions.
//
// A syntax error records its byte index when it is made. Errors made without
// one (a value of the wrong kind, a missing field) take the index where the
// reading call that received them ends: `fix` marks that, once.
#include "zarvik-core/json/json.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace json::detail {

inline constexpr int kMaxDepth = 128;

struct Number {
  enum Kind : std::uint8_t { Uint, Int, Float };
  Kind kind = Uint;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

std::string describe(const Number& n);

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), n_(text.size()) {}

  // The next byte (0..255) or -1 at the end.
  int peek() const { return i_ < n_ ? static_cast<unsigned char>(p_[i_]) : -1; }
  void eat() { ++i_; }
  int next() { return i_ < n_ ? static_cast<unsigned char>(p_[i_++]) : -1; }
  int skip_ws() {
    while (i_ < n_) {
      char c = p_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++i_;
      // A pretty text's indentation: a line break, then runs of spaces.
      if (c == '\n') skip_spaces();
    }
    return -1;
  }
  std::size_t index() const { return i_; }
  // Eight spaces at a time.
  void skip_spaces() {
    constexpr std::uint64_t eight_spaces = 0x2020202020202020u;
    while (n_ - i_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p_ + i_, 8);
      if (word != eight_spaces) break;
      i_ += 8;
    }
  }

  kv::Error error(std::string_view message) { return error_at(i_, message); }
  kv::Error peek_error(std::string_view message) { return error_at(i_ < n_ ? i_ + 1 : n_, message); }
  kv::Error error_at(std::size_t index, std::string_view message) {
    marked_ = true;
    mark_ = index;
    return kv::Error{std::string(message)};
  }
  kv::Error fix(kv::Error e) {
    if (!marked_) {
      marked_ = true;
      mark_ = i_;
    }
    return e;
  }
  // For the closing checks whose own error loses to an earlier one.
  struct Mark {
    bool marked;
    std::size_t index;
  };
  Mark save_mark() const { return {marked_, mark_}; }
  void restore_mark(Mark m) {
    marked_ = m.marked;
    mark_ = m.index;
  }
  // Where reading stands, to read a stretch again another way.
  struct State {
    std::size_t index;
    int depth;
    Mark mark;
  };
  State save() const { return {i_, depth_, save_mark()}; }
  void restore(State s) {
    i_ = s.index;
    depth_ = s.depth;
    restore_mark(s.mark);
  }
  Position error_position() const { return position_of(marked_ ? mark_ : i_); }
  Position position_of(std::size_t index) const;

  kv::Status enter() {
    if (depth_ >= kMaxDepth) return peek_error("recursion limit exceeded");
    ++depth_;
    return {};
  }
  void leave() { --depth_; }

  // The rest of an identifier whose first letter has been eaten.
  kv::Status ident(std::string_view rest);
  // A number; a leading minus sign has been eaten when !positive.
  kv::Result<Number> number(bool positive);
  // A string whose opening quote has been eaten. The view lives until the
  // next call that reads a string.
  kv::Result<std::string_view> str();
  kv::Status ignore_str();
  // Skips one value without keeping it; the nesting limit holds for it too.
  kv::Status ignore(bool strict = false) { return ignore(static_cast<std::size_t>(kMaxDepth - depth_), strict); }
  // Strict: strings and numbers are checked as a full read checks them
  // (encoding, escapes, range), so the answer is the same as reading.
  kv::Status ignore(std::size_t max_depth, bool strict);
  // A whole value as a Value (nesting counted).
  kv::Status parse_value(Value& out);
  // A scalar or the start of a container met where `expected` was wanted:
  // consumes the scalar and makes the "invalid type" error.
  kv::Error peek_invalid_type(std::string_view expected);

  // List and object punctuation. `first` tracks the first element.
  kv::Result<bool> has_next_element(bool& first);
  kv::Result<bool> next_key(bool& first, std::string_view& key);
  kv::Status colon();
  kv::Status end_seq();
  kv::Status end_map();
  kv::Status end();

 private:
  const char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool marked_ = false;
  std::size_t mark_ = 0;
  std::string scratch_;
  std::vector<Value> values_;
  std::vector<Member> members_;
};

// Runs `body` (whose error, if any, wins) then the closing check.
template <class End>
kv::Status with_close(Reader& r, kv::Status body, End end) {
  if (!body.ok()) {
    auto m = r.save_mark();
    (void)end();
    r.restore_mark(m);
    return r.fix(std::move(body).error());
  }
  return end();
}

}  // namespace json::detail
