#pragma once
// PostScript values as the interpreter holds them. Composite values share
// their contents, as PostScript's do.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace imports {

struct PsValue;
using PsArray = std::vector<PsValue>;
using PsDict = std::unordered_map<std::string, PsValue>;

struct PsValue {
  enum Kind { Null, Int, Real, Bool, Mark, String, Name, Array, Proc, Dict, Operator, Save } kind = Null;
  double num = 0.0;       // Int, Real, Bool (0/1), Operator id
  bool exec = false;      // Name: executable
  // Name: written //name, replaced by its value when it is read; Proc: holds
  // such a name, itself or in a procedure within.
  bool immediate = false;
  std::string name;       // Name text
  std::shared_ptr<std::string> str;  // String
  std::shared_ptr<PsArray> arr;      // Array, Proc
  std::shared_ptr<PsDict> dict;      // Dict

  bool number() const { return kind == Int || kind == Real; }
  static PsValue integer(double v) { PsValue p; p.kind = Int; p.num = v; return p; }
  static PsValue real(double v) { PsValue p; p.kind = Real; p.num = v; return p; }
  static PsValue boolean(bool v) { PsValue p; p.kind = Bool; p.num = v ? 1 : 0; return p; }
  static PsValue text(std::string s) { PsValue p; p.kind = String; p.str = std::make_shared<std::string>(std::move(s)); return p; }
  static PsValue literal(std::string n) { PsValue p; p.kind = Name; p.name = std::move(n); return p; }
};

// The program as tokens, procedures nested; the tokenizer's skipped
// sections and end markers already applied.
PsArray ps_tokens(std::string_view src);

}  // namespace imports
