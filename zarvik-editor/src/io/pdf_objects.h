#pragma once
// PDF values, the tokenizer shared by objects and content streams, and the
// object table found by scanning the file (the cross-reference table is not
// trusted).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarvik-editor/io/import_budget.h"

namespace imports {

struct PdfDict;
struct PdfValue;
using PdfArray = std::vector<PdfValue>;

struct PdfValue {
  enum Kind { Null, Bool, Number, String, Name, Array, Dict, Stream, Ref } kind = Null;
  double num = 0.0;  // Number; Bool as 0/1; Ref: object number
  std::string text;  // String bytes or Name
  std::shared_ptr<const PdfArray> array;
  std::shared_ptr<const PdfDict> dict;  // Dict, and a Stream's dictionary
  std::string_view data;                // Stream data, inside the file's bytes

  bool is_name(std::string_view n) const { return kind == Name && text == n; }
  // The lexer makes references of object numbers that fit only.
  std::uint32_t ref() const { return num >= 0 && num <= kMaxObjectNumber ? static_cast<std::uint32_t>(num) : 0; }
  static constexpr double kMaxObjectNumber = 4294967295.0;
};

struct PdfDict {
  std::vector<std::pair<std::string, PdfValue>> items;
  const PdfValue* find(std::string_view key) const;
};

inline constexpr int kMaxNesting = 256;

struct Token {
  enum Kind { End, Number, String, Name, Keyword, ArrayOpen, ArrayClose, DictOpen, DictClose } kind = End;
  double num = 0.0;
  std::string text;
  bool integer = false;  // Number written without a point
};

class Lexer {
 public:
  explicit Lexer(std::string_view s, std::size_t pos = 0) : s_(s), pos_(pos) {}
  // Values that are kept (the object table) are counted in `budget`; once it
  // is spent, values read as null.
  Lexer(std::string_view s, std::size_t pos, ImportBudget& budget) : s_(s), pos_(pos), budget_(&budget) {}
  Token next();
  Token peek();
  // Whether a token since the last clear ran to the end of the source (or
  // found nothing before it): what follows in a further piece of the same
  // content could have changed it.
  bool touched_end() const { return touched_end_; }
  void clear_touched_end() { touched_end_ = false; }
  std::size_t pos() const { return pos_; }
  void seek(std::size_t p) { pos_ = p; }
  std::string_view source() const { return s_; }
  void skip_space();
  // One value; arrays and dictionaries deeper than kMaxNesting read as null.
  PdfValue value(int depth = 0);
  // The rest of a value after its first token.
  PdfValue value_from(Token t, int depth);
  // Arrays and dictionaries keep at most `n` entries; the rest are read and
  // dropped.
  void set_max_items(std::size_t n) { max_items_ = n; }

 private:
  Token read_token();
  void skip_nested(int open);
  bool count(const PdfValue& v);
  std::string_view s_;
  std::size_t pos_;
  ImportBudget* budget_ = nullptr;
  std::size_t max_items_ = static_cast<std::size_t>(-1);
  bool touched_end_ = false;
};

// PDF and PostScript share white space, delimiters and string syntax.
bool is_space(char c);
bool is_delim(char c);
int hex_digit(char c);  // -1 for a non-digit
// From just after "(" or "<" to just after the closing bracket.
std::string read_literal_string(std::string_view s, std::size_t& pos);
std::string read_hex_string(std::string_view s, std::size_t& pos);

struct PdfFile {
  std::string_view bytes;
  std::map<std::uint32_t, PdfValue> objects;
  PdfDict trailer;
  // The import's: what colour functions decode and run counts as its work,
  // as they run again for every colour set.
  ImportBudget* budget = nullptr;
  bool worked(std::size_t bytes, std::uint64_t steps = 0) const {
    return !budget || (budget->scanned(bytes) && budget->step(steps));
  }

  // References followed (a few levels, cycles end as null).
  const PdfValue& resolve(const PdfValue& v) const;
  const PdfValue* get(const PdfDict& d, std::string_view key) const;
  const PdfDict* dict(const PdfValue& v) const;  // Dict or a stream's dictionary
  // A finite number, or none.
  bool number(const PdfValue* v, double& out) const;
};

// What an object of the table costs beyond its value.
inline constexpr std::size_t kObjectEntryBytes = 64;

// The scan: objects, stream data and every trailer, counted in `budget`.
void scan_objects(PdfFile& file, ImportBudget& budget);

}  // namespace imports
