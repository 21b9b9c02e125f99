#pragma once
// PostScript values as the interpreter holds them. Composite values share
// their contents, as PostScript's do; they are made by one PsHeap, which
// counts them against the import's budget while they live and frees what is
// left of them, cycles included, when the import ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zarvik-editor/io/import_budget.h"

namespace imports {

struct PsArray;
struct PsDict;

struct PsValue {
  enum Kind { Null, Int, Real, Bool, Mark, String, Name, Array, Proc, Dict, Operator, Save } kind = Null;
  double num = 0.0;       // Int, Real, Bool (0/1), Operator id
  bool exec = false;      // Name: executable
  // Name: written //name, replaced by its value when it is read; Proc: holds
  // such a name, itself or in a procedure within.
  bool immediate = false;
  // Name: the heap's number for a name read from the program (0 for one made
  // while running), under which the interpreter keeps what it last found.
  std::uint32_t atom = 0;
  std::string name;       // Name text
  std::shared_ptr<std::string> str;  // String
  std::shared_ptr<PsArray> arr;      // Array, Proc
  std::shared_ptr<PsDict> dict;      // Dict

  PsValue() = default;
  // A copy takes only what its kind uses: numbers and names, the most copied
  // values, then cost no shared counts and no empty text.
  PsValue(const PsValue& o) : kind(o.kind), num(o.num), exec(o.exec), immediate(o.immediate), atom(o.atom) {
    switch (kind) {
      case Name: name = o.name; break;
      case String: str = o.str; break;
      case Array: case Proc: arr = o.arr; break;
      case Dict: dict = o.dict; break;
      default: break;
    }
  }
  PsValue(PsValue&&) noexcept = default;
  PsValue& operator=(const PsValue& o) {
    if (this != &o) *this = PsValue(o);
    return *this;
  }
  PsValue& operator=(PsValue&&) noexcept = default;
  ~PsValue() = default;

  bool number() const { return kind == Int || kind == Real; }
  static PsValue integer(double v) { PsValue p; p.kind = Int; p.num = v; return p; }
  static PsValue real(double v) { PsValue p; p.kind = Real; p.num = v; return p; }
  static PsValue boolean(bool v) { PsValue p; p.kind = Bool; p.num = v ? 1 : 0; return p; }
  static PsValue literal(std::string n) { PsValue p; p.kind = Name; p.name = std::move(n); return p; }
};

// What the heap counted for a body, and where the heap lists it.
struct PsBody {
  std::size_t counted = 0;
  std::size_t slot = 0;
};
struct PsArray : std::vector<PsValue>, PsBody {
  using std::vector<PsValue>::vector;
};
struct PsDict : std::unordered_map<std::string, PsValue>, PsBody {
  std::size_t key_bytes = 0;
  // How many places of the dictionary stack hold this dictionary.
  std::uint32_t stacked = 0;
  // One bit for each key ever defined here, chosen by its hash: a lookup
  // through a deep dictionary stack hashes its key once and passes every
  // dictionary whose bit is clear without reading its table.
  std::uint64_t seen[4] = {};
  static unsigned bit_of(const std::string& key) {
    const std::size_t h = std::hash<std::string>{}(key);
    return static_cast<unsigned>(h >> (sizeof(std::size_t) * 8 - 8));
  }
  void note(unsigned bit) { seen[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
  bool may_hold(unsigned bit) const { return (seen[bit >> 6] >> (bit & 63)) & 1; }
};

class PsHeap {
 public:
  explicit PsHeap(ImportBudget& budget) : budget_(budget) {}
  PsHeap(const PsHeap&) = delete;
  PsHeap& operator=(const PsHeap&) = delete;
  // Empties every array and dictionary still alive, so values that contain
  // themselves are freed too. Every value the heap made must be gone or
  // unreachable from outside by then.
  ~PsHeap();

  ImportBudget& budget() { return budget_; }
  // Whether `bytes` more fit; a false answer spends the budget.
  bool fits(std::size_t bytes);

  PsValue string(std::string s);
  PsValue array(std::size_t n, PsValue::Kind kind = PsValue::Array);
  PsValue array_of(std::vector<PsValue> items, PsValue::Kind kind = PsValue::Array);
  PsValue dict();
  // After an array's size changed: counts the difference.
  void recount(PsArray& a);
  // Entries go in and out of dictionaries here, so their keys are counted.
  void define(PsDict& d, std::string key, PsValue v);
  void undefine(PsDict& d, const std::string& key);

  // Arrays and dictionaries alive (for the tests of the sweep).
  std::size_t bodies() const { return arrays_.size() + dicts_.size(); }

  // The number of a name read from the program: the same for the same text,
  // never 0. Each new name is counted for the rest of the import.
  std::uint32_t atom(const std::string& name);
  std::size_t atoms() const { return atoms_.size(); }
  // Changes whenever what a name looks up to through the dictionary stack may
  // have changed: a key added to or taken from a dictionary on the stack (a
  // new value for a key stays where the old one was), or the stack itself
  // changed (stacked() and unstacked()).
  std::uint64_t epoch() const { return epoch_; }
  void stacked(PsDict& d) {
    ++d.stacked;
    ++epoch_;
  }
  void unstacked(PsDict& d) {
    --d.stacked;
    ++epoch_;
  }

 private:
  struct ReleaseArray {
    PsHeap* heap;
    void operator()(PsArray* a) const { heap->release(a); }
  };
  struct ReleaseDict {
    PsHeap* heap;
    void operator()(PsDict* d) const { heap->release(d); }
  };
  struct ReleaseString {
    PsHeap* heap;
    std::size_t counted;
    void operator()(std::string* s) const;
  };
  template <class Body>
  void enlist(std::vector<Body*>& list, Body* b);
  template <class Body>
  void delist(std::vector<Body*>& list, Body* b);
  template <class Body>
  void settle(Body& b, std::size_t now);
  void release(PsArray* a);
  void release(PsDict* d);
  // Frees what released bodies held, one level at a time: a value nested a
  // million deep costs no stack.
  void drain();

  ImportBudget& budget_;
  std::vector<PsArray*> arrays_;
  std::vector<PsDict*> dicts_;
  std::vector<std::vector<PsValue>> doomed_items_;
  std::vector<std::unordered_map<std::string, PsValue>> doomed_entries_;
  bool draining_ = false;
  std::unordered_map<std::string, std::uint32_t> atoms_;
  std::uint64_t epoch_ = 1;
};

// The program as tokens, procedures nested; the tokenizer's skipped
// sections and end markers already applied. The tokens are counted in the
// heap's budget: when it runs out, the program ends there.
PsArray ps_tokens(std::string_view src, PsHeap& heap);

}  // namespace imports
