// The interpreter's operators: the built-in PostScript set (all defined in
// systemdict) and Illustrator's path and colour operators.
#include <cmath>
#include <cstdio>

#include "ps_machine.h"

namespace imports {
namespace {

using I = PsInterp;

// An array and a procedure are the same thing to the heap, a run of values in arr, and kind tells
// them apart. That is why cvx and cvlit can turn one into the other by changing kind alone.
PsValue make_array(I& in, std::size_t n, PsValue::Kind kind = PsValue::Array) { return in.heap().array(n, kind); }
PsValue make_dict(I& in) { return in.heap().dict(); }
// Procedures count as arrays here, so get, put, length, forall, aload and the matrix operators
// accept a procedure body wherever they accept an array.
bool is_array(const PsValue& v) { return v.kind == PsValue::Array || v.kind == PsValue::Proc; }

// The six reals go in as a b c d e f, the order matrix_of and fill_matrix also use. The three must
// agree, or a matrix read back would come out with its entries swapped.
PsValue matrix_value(I& in, const Matrix& m) {
  PsValue v = make_array(in, 6);
  const double e[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; ++i) (*v.arr)[static_cast<std::size_t>(i)] = PsValue::real(e[i]);
  return v;
}
// Gives nothing for a value that is no array or has fewer than six elements. concat and setmatrix
// then leave the CTM as it was, while the transform family falls back to a default Matrix.
// Elements past the sixth are ignored, and one that is not a number reads as 0.
std::optional<Matrix> matrix_of(const PsValue& v) {
  if (!is_array(v) || v.arr->size() < 6) return std::nullopt;
  double e[6];
  for (int i = 0; i < 6; ++i) {
    const PsValue& x = (*v.arr)[static_cast<std::size_t>(i)];
    e[i] = x.number() ? x.num : 0.0;
  }
  return Matrix{e[0], e[1], e[2], e[3], e[4], e[5]};
}
// Writes through the shared arr, so every value that refers to the same array sees the new matrix.
// An unsuitable target is left untouched without a report; the callers push it back all the same,
// which keeps the stack depth the program expects.
void fill_matrix(PsValue& target, const Matrix& m) {
  if (!is_array(target) || target.arr->size() < 6) return;
  const double e[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; ++i) (*target.arr)[static_cast<std::size_t>(i)] = PsValue::real(e[i]);
}
// translate, scale and rotate either change the CTM or, given a matrix on
// top, fill that matrix and push it.
void matrix_op(I& in, int operands, Matrix (*make)(const double*)) {
  // The kind of the top value picks the form: an array means the CTM stays as it is, anything else
  // means the operands apply to the CTM.
  if (!in.os_.empty() && is_array(in.os_.back())) {
    PsValue target = in.pop();
    double v[2] = {0, 0};
    // Operands come off the stack last first, so the loop fills v from its end. For 10 20
    // translate it reads 20 into v[1], then 10 into v[0]. rotate takes one operand and v[1] stays
    // 0.
    for (int i = operands - 1; i >= 0; --i) v[i] = in.num();
    fill_matrix(target, make(v));
    in.push(target);
    return;
  }
  double v[2] = {0, 0};
  for (int i = operands - 1; i >= 0; --i) v[i] = in.num();
  // The new matrix comes first and the old CTM after it, so the change acts in the user space in
  // force so far. After 2 2 scale, 10 0 translate shifts by 20 in the outer space; the other order
  // would shift by 10.
  in.gs_.ctm = make(v).then(in.gs_.ctm);
}
// The three makers below receive the operands in the order they were written, as matrix_op laid
// them out, and build the matrix without touching the interpreter.
Matrix translate_m(const double* v) { return {1, 0, 0, 1, v[0], v[1]}; }
Matrix scale_m(const double* v) { return {v[0], 0, 0, v[1], 0, 0}; }
// The angle is in degrees, counterclockwise. 90 gives about {0, 1, -1, 0, 0, 0}, which takes the
// point (1, 0) to (0, 1).
Matrix rotate_m(const double* v) {
  const double r = v[0] * 3.14159265358979323846 / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// The text that cvs, cvrs and cvn work from. Null, marks, arrays, dictionaries and other kinds
// without a text of their own share the fixed fallback, so the callers always get a string.
std::string text_of(const PsValue& v) {
  switch (v.kind) {
    case PsValue::Int: case PsValue::Real: {
      char buf[40];
      // An Int is held in a double too, so it is printed with no decimals: 3 becomes 3, not 3.0.
      // Reals go through %g and keep six significant digits, so 0.1234567 becomes 0.123457.
      // snprintf cuts a number too long for buf instead of running past it.
      if (v.kind == PsValue::Int) std::snprintf(buf, sizeof buf, "%.0f", v.num);
      else std::snprintf(buf, sizeof buf, "%g", v.num);
      return buf;
    }
    case PsValue::Bool: return v.num != 0 ? "true" : "false";
    case PsValue::String: return *v.str;
    case PsValue::Name: return v.name;
    default: return "--nostringval--";
  }
}

// The result is a new string on the heap. The buffer that cvs and cvrs pop is not written to, so a
// program sees the text in the value pushed, not in the string it passed. The bytes are counted
// before the heap is asked for the string.
PsValue string_of(I& in, const PsValue& v) {
  std::string s = text_of(v);
  in.work_bytes(s.size());
  return in.heap().string(std::move(s));
}

// Free functions with the shape of a PsOp, so that the built-in table, grestoreall and the q and Q
// entries of ai_lookup can share them.
void gsave(I& in) { in.gsave(); }
void grestore(I& in) { in.grestore(); }

// save keeps the graphics state as gsave does; restore goes back to it,
// past the states saved since.
void save(I& in) {
  // The save value carries in num the depth of saved_ before gsave adds to it, which is the index
  // of the state being kept. With kMaxSaved states already held nothing is saved and num stays -1,
  // which restore recognises and ignores.
  PsValue s;
  s.kind = PsValue::Save;
  s.num = -1;
  if (in.saved_.size() < kMaxSaved) {
    s.num = static_cast<double>(in.saved_.size());
    in.gsave();
  }
  in.push(s);
}
void restore(I& in) {
  const PsValue s = in.pop();
  // Written as !(num >= 0) so that -1 and NaN both fail. An index at or past the present depth
  // belongs to a state already gone, through an earlier restore or grestoreall for instance, and
  // is ignored as well.
  if (s.kind != PsValue::Save || !(s.num >= 0) || s.num >= static_cast<double>(in.saved_.size())) return;
  // The count to keep includes the saved state itself, because grestore then takes that one back.
  // A save made at depth 2 has num 2; if the depth has since grown to 5, it is cut to 3 and
  // grestore brings it to 2.
  in.drop_saved(static_cast<std::size_t>(s.num) + 1);
  in.grestore();
}

// rectclip's rectangle, or nothing for its array and string forms.
void rectclip(I& in) {
  // With an array or string on top, that one operand is dropped and the clip stays unchanged.
  // Reading four numbers here would eat values that belong to the program.
  if (!in.os_.empty() && !in.os_.back().number()) {
    in.pop();
    return;
  }
  const auto [x, y, w, h] = in.nums<4>();
  // The four corners are transformed one by one, so under a rotated or skewed CTM the clip is the
  // tilted shape itself, not an upright box around it. A negative width or height just runs the
  // outline the other way.
  in.set_clip({{PathElem::Move, in.user(x, y), {}, {}},
               {PathElem::Line, in.user(x + w, y), {}, {}},
               {PathElem::Line, in.user(x + w, y + h), {}, {}},
               {PathElem::Line, in.user(x, y + h), {}, {}},
               {PathElem::Close, {}, {}, {}}});
}

void dash(I& in) {
  // The phase is taken off the stack to reach the array and then forgotten, which is why
  // currentdash reports a phase of 0.
  in.num();  // phase
  const PsValue a = in.pop();
  // Cleared before the operand is looked at, so an empty array, or a value that is no array,
  // leaves a solid line.
  in.gs_.dash.clear();
  // Every saved state and painted stroke copies the pattern: a long one is
  // cut to the entries any dash really has.
  if (is_array(a))
    for (std::size_t i = 0; i < a.arr->size() && i < kMaxDashEntries; ++i) {
      // A negative length counts by its size and a non-number as 0, so [3 -2] is stored as 3 and 2
      // and no stored entry is below zero.
      const PsValue& x = (*a.arr)[i];
      in.gs_.dash.push_back(x.number() ? std::fabs(x.num) : 0.0);
    }
}

// Points pass through the CTM as they are added, and the path is kept in device space. A later
// translate or scale therefore affects the points still to come and leaves those already in the
// path alone.
void moveto(I& in) { const auto [x, y] = in.nums<2>(); in.move_dev(in.user(x, y)); }
void lineto(I& in) { const auto [x, y] = in.nums<2>(); in.line_dev(in.user(x, y)); }
void curveto(I& in) {
  const auto [a, b, c, d, e, f] = in.nums<6>();
  in.curve_dev(in.user(a, b), in.user(c, d), in.user(e, f));
}
// Illustrator's v and y: one control point is an end point.
void curve_v(I& in) {
  const auto [c, d, e, f] = in.nums<4>();
  // The current point is already in device space and must not go through user() a second time; the
  // two points from the stack still need it.
  in.curve_dev(in.gs_.cur, in.user(c, d), in.user(e, f));
}
void curve_y(I& in) {
  const auto [a, b, e, f] = in.nums<4>();
  const Pt end = in.user(e, f);
  // The end point serves as second control point as well, so it is transformed once and passed
  // twice.
  in.curve_dev(in.user(a, b), end, end);
}

// in.key turns the key value into the string that dictionaries are indexed by. Lookups in get,
// load, known and where go through the same conversion, so a key stored here is found again there.
void key_def(I& in, const std::shared_ptr<PsDict>& d, const PsValue& key, PsValue value) {
  in.heap().define(*d, in.key(key), std::move(value));
}

// Stores by the kind of the target: dictionary, array or string. An array can grow to take the
// index, a string cannot, and a byte stored in a string keeps the low eight bits of the number. A
// combination that fits none of these takes its three operands and changes nothing.
void put(I& in) {
  PsValue value = in.pop();
  const PsValue key = in.pop();
  PsValue target = in.pop();
  if (target.kind == PsValue::Dict) {
    key_def(in, target.dict, key, std::move(value));
  } else if (is_array(target) && key.number()) {
    // The negated test also catches NaN, which would otherwise reach the cast to size_t. The upper
    // bound keeps a single put from asking for a huge array.
    if (!(key.num >= 0) || key.num > kMaxPutIndex) return;
    const auto i = static_cast<std::size_t>(key.num);
    if (i >= target.arr->size()) {
      // Storing past the end lengthens the array. For index 7 in an array of 5, more is 3, the
      // size becomes 8, and elements 5 and 6 are null.
      const std::size_t more = i + 1 - target.arr->size();
      // Room is asked for before the resize, for the added elements alone, so a refusal leaves the
      // array as it was.
      if (!in.heap().fits(more * sizeof(PsValue))) return;
      in.work(more);
      target.arr->resize(i + 1);
      // The array changed size behind the heap's back, so the heap has to measure it again or its
      // tally would still show the old length.
      in.heap().recount(*target.arr);
    }
    (*target.arr)[i] = std::move(value);
  } else if (target.kind == PsValue::String && key.number() && key.num >= 0 &&
             key.num < static_cast<double>(target.str->size())) {
    (*target.str)[static_cast<std::size_t>(key.num)] = static_cast<char>(static_cast<int>(value.num) & 255);
  }
}

// Pushes exactly one value on each path. A missing key, an index out of range or a target of the
// wrong kind gives null, so the operators that follow still find the stack depth they count on.
void get(I& in) {
  const PsValue key = in.pop();
  const PsValue target = in.pop();
  if (target.kind == PsValue::Dict) {
    auto f = target.dict->find(in.key(key));
    if (f != target.dict->end()) in.push(f->second);
    else in.push({});
  } else if (is_array(target) && key.number() && key.num >= 0 && key.num < static_cast<double>(target.arr->size())) {
    in.push((*target.arr)[static_cast<std::size_t>(key.num)]);
  } else if (target.kind == PsValue::String && key.number() && key.num >= 0 &&
             key.num < static_cast<double>(target.str->size())) {
    // Going through uint8_t keeps bytes above 127 positive: 0xE9 is pushed as 233, where a signed
    // char would give -23.
    in.push(PsValue::integer(static_cast<std::uint8_t>((*target.str)[static_cast<std::size_t>(key.num)])));
  } else {
    in.push({});
  }
}

void length(I& in) {
  const PsValue v = in.pop();
  // Stays 0 for kinds that have no length, so a number or null is answered with 0.
  double n = 0;
  if (v.kind == PsValue::Dict) n = static_cast<double>(v.dict->size());
  else if (is_array(v)) n = static_cast<double>(v.arr->size());
  else if (v.kind == PsValue::String) n = static_cast<double>(v.str->size());
  else if (v.kind == PsValue::Name) n = static_cast<double>(v.name.size());
  in.push(PsValue::integer(n));
}

void getinterval(I& in) {
  // Declarators run from left to right, so count takes the top of the stack and index the value
  // below it. Swapping them would swap the operands.
  const double count = in.num(), index = in.num();
  const PsValue v = in.pop();
  const auto slice = [&](std::size_t size, std::size_t& a, std::size_t& n) {
    // Clamps the wanted range to what exists. With size 8, index 6 and count 5, a is 6 and n is 2.
    // An index out of range sets a to size and so n to 0, an empty piece. The cap of 1e9 keeps the
    // conversion from double within what size_t can hold.
    a = index >= 0 && index <= static_cast<double>(size) ? static_cast<std::size_t>(index) : size;
    n = count >= 0 ? std::min(static_cast<std::size_t>(std::min(count, 1e9)), size - a) : 0;
  };
  std::size_t a = 0, n = 0;
  if (is_array(v)) {
    slice(v.arr->size(), a, n);
    if (!in.heap().fits(n * sizeof(PsValue))) return;
    in.work(n);
    // The piece is a copy with storage of its own, so a later put into it does not reach the
    // source. It keeps the kind of the source: part of a procedure is again a procedure.
    in.push(in.heap().array_of(
        std::vector<PsValue>(v.arr->begin() + static_cast<long>(a), v.arr->begin() + static_cast<long>(a + n)), v.kind));
  } else if (v.kind == PsValue::String) {
    slice(v.str->size(), a, n);
    if (!in.heap().fits(n)) return;
    in.work_bytes(n);
    in.push(in.heap().string(v.str->substr(a, n)));
  } else {
    in.push({});
  }
}

void putinterval(I& in) {
  const PsValue src = in.pop();
  const double index = in.num();
  PsValue dst = in.pop();
  // Rejects negative indexes and NaN after the three operands are gone, so a bad call still leaves
  // the stack balanced.
  if (!(index >= 0)) return;
  const auto at = static_cast<std::size_t>(std::min(index, 1e9));
  if (is_array(dst) && is_array(src)) {
    in.work(src.arr->size());
    // Whatever would land past the end is dropped, where put would lengthen the array. Two
    // elements stored at index 3 of a 4-element array change element 3 and lose the second one.
    // The write goes into shared storage, so nothing needs to be pushed back.
    for (std::size_t i = 0; i < src.arr->size() && at + i < dst.arr->size(); ++i) (*dst.arr)[at + i] = (*src.arr)[i];
  } else if (dst.kind == PsValue::String && src.kind == PsValue::String) {
    in.work_bytes(src.str->size());
    for (std::size_t i = 0; i < src.str->size() && at + i < dst.str->size(); ++i) (*dst.str)[at + i] = (*src.str)[i];
  }
}

// Where the values above the topmost mark start (0 when there is none).
std::size_t above_mark(I& in) {
  // For a stack of 1, mark, 2, 3 the result is 2, the index of the value 2, and the mark sits just
  // below at 1. A mark at the very bottom gives 1, so 0 can stand for no mark without confusion.
  std::size_t mark = in.os_.size();
  while (mark > 0 && in.os_[mark - 1].kind != PsValue::Mark) --mark;
  // Charges for the values above the mark, which the callers go on to move, drop or count.
  in.work(in.os_.size() - mark);
  return mark;
}

void close_array(I& in, PsValue::Kind kind) {
  // Without a mark, everything on the stack.
  const std::size_t mark = above_mark(in);
  // The values are moved out, leaving empty shells that the resize below removes. Both have to
  // happen before the push, which must land where the mark was.
  std::vector<PsValue> items(std::make_move_iterator(in.os_.begin() + static_cast<long>(mark)),
                             std::make_move_iterator(in.os_.end()));
  // mark - 1 is the index of the mark itself, so it goes too. For 5 [ 1 2 ] the mark is at index
  // 1, mark is 2, and the stack shrinks to the single 5.
  in.os_.resize(mark == 0 ? 0 : mark - 1);
  in.push(in.heap().array_of(std::move(items), kind));
}

void close_dict(I& in) {
  const std::size_t mark = above_mark(in);
  PsValue d = make_dict(in);
  // Each entry is a key hashed twice, a node made and later freed: more than
  // the value moved that above_mark counted.
  in.work(in.os_.size() - mark);
  // The charge above can stop the interpreter, so this test comes before the table is reserved and
  // filled.
  if (in.halted()) return;
  d.dict->reserve((in.os_.size() - mark) / 2);  // no table grown again and again
  // Keys and values alternate from the mark upward. A last key with no value after it fails i + 1
  // < size and is dropped with the rest. The halt test lets a long dictionary stop halfway.
  for (std::size_t i = mark; i + 1 < in.os_.size() && !in.halted(); i += 2)
    in.heap().define(*d.dict, in.key(in.os_[i]), std::move(in.os_[i + 1]));
  in.os_.resize(mark == 0 ? 0 : mark - 1);
  in.push(d);
}

void forall(I& in) {
  const PsValue proc = in.pop();
  const PsValue v = in.pop();
  if (is_array(v)) {
    const auto keep = v.arr;
    // The size is asked for again each round because the procedure may lengthen this very array
    // with put; the elements added are then visited as well. The element is pushed before body
    // runs, so the procedure finds it on top.
    for (std::size_t i = 0; i < keep->size(); ++i) {
      in.push((*keep)[i]);
      // body tells whether the loop may go on. Ignoring a false answer would keep running the
      // procedure after the interpreter has been told to leave.
      if (!in.body(proc)) return;
    }
  } else if (v.kind == PsValue::String) {
    // A copy, since the procedure may write into the same string. The loop goes over the bytes as
    // they were at the start.
    const std::string s = *v.str;
    in.work_bytes(s.size());
    for (const char c : s) {
      in.push(PsValue::integer(static_cast<std::uint8_t>(c)));
      if (!in.body(proc)) return;
    }
  } else if (v.kind == PsValue::Dict) {
    in.work(v.dict->size());
    in.work_bytes(v.dict->key_bytes);
    // A snapshot of the entries, since the procedure may define or remove keys in this dictionary,
    // and that could invalidate iterators into the live table. Entries added meanwhile are not
    // visited, and removed ones still are. The cost is counted first.
    std::vector<std::pair<std::string, PsValue>> items(v.dict->begin(), v.dict->end());
    for (auto& [k, x] : items) {
      in.push(in.name_value(k));
      in.push(x);
      if (!in.body(proc)) return;
    }
  }
}

void copy(I& in) {
  if (!in.os_.empty() && in.os_.back().number()) {
    const double n = in.num();
    // The count has already been popped, so it is compared with what remains. A negative, NaN or
    // too large count copies nothing.
    if (!(n >= 0) || n > static_cast<double>(in.os_.size())) return;
    const auto k = static_cast<std::size_t>(n);
    // The size is fixed before the loop because each push makes the stack longer. With a b c and k
    // = 2, size is 3 and the values read are os_[1] and os_[2], giving a b c b c.
    const std::size_t size = in.os_.size();
    in.work(k);
    for (std::size_t i = 0; i < k; ++i) in.push(in.os_[size - k + i]);
    return;
  }
  PsValue dst = in.pop();
  const PsValue src = in.pop();
  if (is_array(dst) && is_array(src)) {
    // Just the overlap is copied: a longer source is cut to the destination, and a longer
    // destination keeps its tail.
    const std::size_t n = std::min(src.arr->size(), dst.arr->size());
    if (!in.heap().fits(n * sizeof(PsValue))) return;
    in.work(2 * n);
    // Elements are copied twice, which is what 2 * n counts: once into the destination, where
    // other holders of that array see them, and once into the new array that is pushed, which
    // holds the n copied elements alone.
    std::copy(src.arr->begin(), src.arr->begin() + static_cast<long>(n), dst.arr->begin());
    in.push(in.heap().array_of(
        std::vector<PsValue>(dst.arr->begin(), dst.arr->begin() + static_cast<long>(n)), dst.kind));
  } else if (dst.kind == PsValue::Dict && src.kind == PsValue::Dict) {
    in.work(src.dict->size());
    in.work_bytes(3 * src.dict->key_bytes);  // each key copied twice and hashed
    // Copying a dictionary onto itself would change nothing, so it is skipped and the dictionary
    // is pushed as it is.
    if (src.dict != dst.dict) {
      // Copied first: defining into the destination must not disturb the
      // table being read.
      const std::vector<std::pair<std::string, PsValue>> items(src.dict->begin(), src.dict->end());
      for (const auto& [k, x] : items) in.heap().define(*dst.dict, k, x);
    }
    in.push(dst);
  } else if (dst.kind == PsValue::String && src.kind == PsValue::String) {
    const std::size_t n = std::min(src.str->size(), dst.str->size());
    if (!in.heap().fits(n)) return;
    in.work_bytes(2 * n);
    // Replaces the first n bytes in place, so the destination keeps its length. The value pushed
    // is a separate string of those n bytes.
    dst.str->replace(0, n, *src.str, 0, n);
    in.push(in.heap().string(dst.str->substr(0, n)));
  } else {
    in.push(dst);
  }
}

// Where `needle` first occurs in `hay`, in time linear in both lengths
// whatever their bytes (Knuth, Morris and Pratt): a search costs what it is
// counted as. `border` is the table's room, reused.
std::size_t find_linear(std::string_view hay, std::string_view needle, std::vector<std::uint32_t>& border) {
  // An empty needle matches at the start. It must leave here, because the loops below read
  // needle[0].
  if (needle.empty()) return 0;
  if (needle.size() > hay.size()) return std::string::npos;
  border.assign(needle.size(), 0);
  // border[i] is the length of the longest proper prefix of the needle that also ends at i. For
  // abac the table is 0 0 1 0: after aba, the last a could already be the start of another match.
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = static_cast<std::uint32_t>(k);
  }
  // k is how many needle bytes match up to here, and i never moves back. Looking for abac in
  // ababac, the b at i = 3 breaks a match of 3; k falls to border[2] = 1, the b fits there, and
  // the search goes on.
  for (std::size_t i = 0, k = 0; i < hay.size(); ++i) {
    while (k > 0 && hay[i] != needle[k]) k = border[k - 1];
    if (hay[i] == needle[k]) ++k;
    // i is the last byte of the match, so the start is i + 1 - k: in the ababac example 5 + 1 - 4
    // = 2.
    if (k == needle.size()) return i + 1 - k;
  }
  return std::string::npos;
}

// When found, pushes the rest after the match, the match, for search also the part before it, and
// then true. Looking for cd in abcde leaves e, cd, ab, true. When not found, the string comes back
// unchanged with false above it.
void search(I& in, bool anchored) {
  const PsValue seek = in.pop();
  const PsValue s = in.pop();
  // Operands that are not both strings are answered like a failed search, so the boolean a program
  // tests next is there.
  if (s.kind != PsValue::String || seek.kind != PsValue::String) {
    in.push(s);
    in.push(PsValue::boolean(false));
    return;
  }
  in.work_bytes(2 * (s.str->size() + seek.str->size()));
  std::size_t at = std::string::npos;
  if (anchored) {
    // compare looks at no more bytes than the string has. A string shorter than what is sought is
    // therefore unequal, with no length test needed.
    if (s.str->compare(0, seek.str->size(), *seek.str) == 0) at = 0;
  } else {
    const std::size_t table = seek.str->size() * sizeof(std::uint32_t);
    // The table's bytes are taken from the budget up front and given back right after the search,
    // so the two calls must stay paired. The halt test stands first so that nothing is taken when
    // the search will not run.
    if (in.halted() || !in.take(table)) return;
    std::vector<std::uint32_t> border;
    at = find_linear(*s.str, *seek.str, border);
    in.heap().budget().give(table);
  }
  if (at == std::string::npos) {
    in.push(s);
    in.push(PsValue::boolean(false));
    return;
  }
  if (!in.heap().fits(s.str->size() + seek.str->size())) return;
  in.push(in.heap().string(s.str->substr(at + seek.str->size())));
  in.push(in.heap().string(*seek.str));
  if (!anchored) in.push(in.heap().string(s.str->substr(0, at)));
  in.push(PsValue::boolean(true));
}

void roll(I& in) {
  // j is on top and n below it. They are kept as doubles until checked, because converting a NaN
  // or a huge value to long is undefined.
  const double jd = in.num(), nd = in.num();
  if (!(nd > 0) || nd > static_cast<double>(in.os_.size()) || !std::isfinite(jd)) return;
  const auto n = static_cast<long>(nd);
  in.work(static_cast<std::size_t>(n));
  // Brings j into 0 to n - 1. fmod works on the doubles first, so even a very large j fits a long
  // afterwards. It keeps the sign, so with n = 3, j = -1 stays -1 and becomes 2 by adding n.
  long j = static_cast<long>(std::fmod(jd, nd));
  if (j < 0) j += n;
  // The top j values move below the other n - j. For a b c 3 1 roll the new first value is the one
  // at end - 1, giving c a b.
  std::rotate(in.os_.end() - n, in.os_.end() - j, in.os_.end());
}

// The number a string starts with, read at the cost of its bytes.
double number_in(I& in, const std::string& s) {
  // atof may have to read the whole string, so its length is charged first. A string that does not
  // start with a number gives 0.
  in.work_bytes(s.size());
  return std::atof(s.c_str());
}

// Cuts towards zero and makes infinities and NaN 0. The bounds lie below 2^53, so the result is an
// exact whole number in a double and can be cast to long long without overflow.
double int_part(double v) { return std::isfinite(v) ? std::clamp(std::trunc(v), -9e15, 9e15) : 0; }

// kind runs from 0 to 5 for eq, ne, gt, ge, lt, le, as the table passes it. b is on top, so a is
// the left side: 3 5 lt asks whether 3 < 5. Kinds that have no order give false for the last four.
void compare(I& in, int kind) {
  const PsValue b = in.pop(), a = in.pop();
  bool r = false;
  if (a.kind == PsValue::String && b.kind == PsValue::String) {
    in.work_bytes(std::min(a.str->size(), b.str->size()));
    const int c = a.str->compare(*b.str);
    r = kind == 0 ? c == 0 : kind == 1 ? c != 0 : kind == 2 ? c > 0 : kind == 3 ? c >= 0 : kind == 4 ? c < 0 : c <= 0;
  } else if ((a.number() || a.kind == PsValue::Bool) && (b.number() || b.kind == PsValue::Bool)) {
    // Numbers compare by value whatever their kind, so 1 equals 1.0. Booleans take part as 0 and
    // 1.
    r = kind == 0 ? a.num == b.num : kind == 1 ? a.num != b.num : kind == 2 ? a.num > b.num
      : kind == 3 ? a.num >= b.num : kind == 4 ? a.num < b.num : a.num <= b.num;
  } else if (kind <= 1) {
    in.work_bytes(std::min(a.name.size(), b.name.size()));
    // Other values are equal when their kinds and keys agree and they share the same storage. Two
    // separate arrays with the same contents are therefore not equal, while two references to one
    // array are.
    const bool same = a.kind == b.kind && (a.kind == PsValue::Name ? a.name == b.name : key_of(a) == key_of(b)) &&
                      a.arr == b.arr && a.dict == b.dict;
    r = kind == 0 ? same : !same;
  }
  in.push(PsValue::boolean(r));
}

void logic(I& in, int kind) {
  const PsValue b = in.pop(), a = in.pop();
  // Two booleans give a boolean. Any other pair falls through to the bitwise form: 12 10 and gives
  // 8.
  if (a.kind == PsValue::Bool && b.kind == PsValue::Bool) {
    const bool x = a.num != 0, y = b.num != 0;
    in.push(PsValue::boolean(kind == 0 ? (x && y) : kind == 1 ? (x || y) : (x != y)));
    return;
  }
  // int_part comes before the cast, so a fraction is cut off and an out-of-range value cannot
  // overflow the long long.
  const auto x = static_cast<long long>(int_part(a.num)), y = static_cast<long long>(int_part(b.num));
  in.push(PsValue::integer(static_cast<double>(kind == 0 ? (x & y) : kind == 1 ? (x | y) : (x ^ y))));
}

void arith(I& in, int kind) {
  const PsValue b = in.pop(), a = in.pop();
  const double x = a.number() ? a.num : 0, y = b.number() ? b.num : 0;
  // The result is an integer when both operands are. An operand that is no number counts as 0 and
  // makes the result real.
  const bool ints = a.kind == PsValue::Int && b.kind == PsValue::Int;
  double r = 0;
  if (kind == 0) r = x + y;
  else if (kind == 1) r = x - y;
  else r = x * y;
  // An integer result at or past 2147483647 in size is pushed as a real instead of wrapping round:
  // 2000000000 plus itself gives the real 4000000000.
  if (ints && std::fabs(r) < 2147483647.0) in.push(PsValue::integer(r));
  else in.push_real(r);
}

// For operators that take operands and must leave something behind: after the n pops each
// requested null fills one place, so the code after it finds its stack as deep as expected.
void pop_then(I& in, int n, int pushes_null) {
  in.pop_n(n);
  for (int i = 0; i < pushes_null; ++i) in.push({});
}

// Makes a table entry from a name and a body. The lambda captures nothing, so it can be stored as
// a PsOp, and a return in the body ends that operator alone. The variable arguments let a body
// contain commas, as in structured bindings.
#define OP(name, ...) {name, [](I& in) { __VA_ARGS__; }}
// For operators with no effect here. The operands still have to go, or the next operator would
// read them as its own, so n must match the operator's operand count.
#define POP(name, n) {name, [](I& in) { in.pop_n(n); }}
// Leaves the stack as it is, so it suits operators that take nothing and return nothing, and those
// like readonly and bind that hand back their own operand.
#define NOP(name) {name, [](I&) {}}

// An entry's place in this table is the number builtin_index gives for its name. Bodies pop
// operands last first and finish with the pushes the program expects, even when an operand is
// unusable: div by 0 pushes 0, and load of an unknown name pushes null.
const std::vector<std::pair<const char*, PsOp>> kBuiltins = {
    // path construction
    OP("newpath", in.newpath()),
    OP("moveto", moveto(in)),
    OP("lineto", lineto(in)),
    OP("curveto", curveto(in)),
    OP("rmoveto", { const auto [x, y] = in.nums<2>(); const Pt d = in.user_delta(x, y); in.move_dev({in.gs_.cur.x + d.x, in.gs_.cur.y + d.y}); }),
    OP("rlineto", { const auto [x, y] = in.nums<2>(); const Pt d = in.user_delta(x, y); in.line_dev({in.gs_.cur.x + d.x, in.gs_.cur.y + d.y}); }),
    OP("rcurveto", {
      const auto v = in.nums<6>();
      const Pt c = in.gs_.cur;
      const auto at = [&](double x, double y) { const Pt d = in.user_delta(x, y); return Pt{c.x + d.x, c.y + d.y}; };
      in.curve_dev(at(v[0], v[1]), at(v[2], v[3]), at(v[4], v[5]));
    }),
    OP("closepath", in.close()),
    OP("arc", { const auto [x, y, r, a, b] = in.nums<5>(); in.arc(x, y, r, a, b, true); }),
    OP("arcn", { const auto [x, y, r, a, b] = in.nums<5>(); in.arc(x, y, r, a, b, false); }),
    OP("arct", { const auto [a, b, c, d, r] = in.nums<5>(); in.arct(a, b, c, d, r); }),
    OP("arcto", {
      const auto [a, b, c, d, r] = in.nums<5>();
      const auto t = in.arct(a, b, c, d, r).value_or(std::array<double, 4>{0, 0, 0, 0});
      for (double v : t) in.push_real(v);
    }),
    OP("rectfill", in.rect(true)),
    OP("rectstroke", in.rect(false)),
    OP("rectclip", rectclip(in)),
    OP("fill", in.paint(true, false, false)),
    OP("eofill", in.paint(true, false, true)),
    OP("stroke", in.paint(false, true, false)),
    OP("clip", in.set_clip(in.path_)), OP("eoclip", in.set_clip(in.path_)), OP("initclip", in.gs_.clip.reset()),
    OP("clippath", in.clippath()),
    NOP("flattenpath"), NOP("reversepath"), NOP("strokepath"),
    // graphics state
    OP("gsave", gsave(in)),
    OP("grestore", grestore(in)),
    OP("grestoreall", { while (!in.saved_.empty()) grestore(in); }),
    OP("setgstate", in.pop()),
    OP("currentgstate", { in.pop(); in.push(make_dict(in)); }),
    OP("gstate", in.push(make_dict(in))),
    OP("save", save(in)),
    OP("restore", restore(in)),
    OP("translate", matrix_op(in, 2, translate_m)),
    OP("scale", matrix_op(in, 2, scale_m)),
    OP("rotate", matrix_op(in, 1, rotate_m)),
    OP("concat", { if (auto m = matrix_of(in.pop())) in.gs_.ctm = m->then(in.gs_.ctm); }),
    OP("setmatrix", { if (auto m = matrix_of(in.pop())) in.gs_.ctm = *m; }),
    OP("currentmatrix", { PsValue m = in.pop(); fill_matrix(m, in.gs_.ctm); in.push(m); }),
    OP("initmatrix", in.gs_.ctm = Matrix{}),
    OP("defaultmatrix", { PsValue m = in.pop(); fill_matrix(m, Matrix{}); in.push(m); }),
    OP("matrix", in.push(matrix_value(in, Matrix{}))),
    OP("identmatrix", { PsValue m = in.pop(); fill_matrix(m, Matrix{}); in.push(m); }),
    OP("concatmatrix", {
      PsValue out = in.pop();
      const PsValue b = in.pop(), a = in.pop();
      const auto ma = matrix_of(a), mb = matrix_of(b);
      if (ma && mb) fill_matrix(out, ma->then(*mb));
      in.push(out);
    }),
    OP("invertmatrix", {
      PsValue out = in.pop();
      const auto m = matrix_of(in.pop());
      if (m) if (auto inv = invert(*m)) fill_matrix(out, *inv);
      in.push(out);
    }),
    OP("transform", {
      Matrix m = in.gs_.ctm;
      if (!in.os_.empty() && is_array(in.os_.back())) m = matrix_of(in.pop()).value_or(Matrix{});
      const auto [x, y] = in.nums<2>();
      const Pt p = m.apply(x, y);
      in.push_real(p.x); in.push_real(p.y);
    }),
    OP("itransform", {
      Matrix m = in.gs_.ctm;
      if (!in.os_.empty() && is_array(in.os_.back())) m = matrix_of(in.pop()).value_or(Matrix{});
      const auto [x, y] = in.nums<2>();
      const Pt p = invert(m).value_or(Matrix{}).apply(x, y);
      in.push_real(p.x); in.push_real(p.y);
    }),
    OP("dtransform", {
      Matrix m = in.gs_.ctm;
      if (!in.os_.empty() && is_array(in.os_.back())) m = matrix_of(in.pop()).value_or(Matrix{});
      const auto [x, y] = in.nums<2>();
      in.push_real(m.a * x + m.c * y); in.push_real(m.b * x + m.d * y);
    }),
    OP("idtransform", {
      Matrix m = in.gs_.ctm;
      if (!in.os_.empty() && is_array(in.os_.back())) m = matrix_of(in.pop()).value_or(Matrix{});
      const auto [x, y] = in.nums<2>();
      const Matrix inv = invert(m).value_or(Matrix{});
      in.push_real(inv.a * x + inv.c * y); in.push_real(inv.b * x + inv.d * y);
    }),
    OP("setlinewidth", in.gs_.width = std::fabs(in.num())),
    OP("setlinecap", in.gs_.cap = cap_of(in.num())),
    OP("setlinejoin", in.gs_.join = join_of(in.num())),
    OP("setdash", dash(in)),
    POP("setmiterlimit", 1), POP("setflat", 1), POP("setstrokeadjust", 1), POP("setoverprint", 1), POP("setsmoothness", 1),
    OP("currentlinewidth", in.push_real(in.gs_.width)),
    OP("currentlinecap", in.push(PsValue::integer(static_cast<double>(in.gs_.cap)))),
    OP("currentlinejoin", in.push(PsValue::integer(static_cast<double>(in.gs_.join)))),
    OP("currentflat", in.push_real(1)),
    OP("currentmiterlimit", in.push_real(10)),
    OP("currentdash", {
      std::vector<PsValue> items;
      for (double d : in.gs_.dash) items.push_back(PsValue::real(d));
      in.push(in.heap().array_of(std::move(items))); in.push(PsValue::integer(0));
    }),
    OP("currentoverprint", in.push(PsValue::boolean(false))),
    OP("currentstrokeadjust", in.push(PsValue::boolean(false))),
    // colour
    OP("setgray", { const double g = in.num(); in.device("DeviceGray", rgb(g, g, g)); }),
    OP("setrgbcolor", { const auto [r, g, b] = in.nums<3>(); in.device("DeviceRGB", rgb(r, g, b)); }),
    OP("setcmykcolor", { const auto [c, m, y, k] = in.nums<4>(); in.device("DeviceCMYK", cmyk(c, m, y, k)); }),
    OP("sethsbcolor", { const auto [h, s, b] = in.nums<3>(); in.device("DeviceRGB", hsb(h, s, b)); }),
    OP("setcolor", in.set_color()),
    OP("setcolorspace", in.set_colorspace()),
    OP("setpattern", { in.pop(); in.set_both(model::Color{128, 128, 128, 255}); }),
    OP("currentgray", {
      const model::Color c = in.gs_.fill.value_or(model::Color{});
      in.push_real((0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255);
    }),
    OP("currentrgbcolor", {
      const model::Color c = in.gs_.fill.value_or(model::Color{});
      in.push_real(c.r / 255.0); in.push_real(c.g / 255.0); in.push_real(c.b / 255.0);
    }),
    OP("currentcmykcolor", {
      const model::Color c = in.gs_.fill.value_or(model::Color{});
      in.push_real(1 - c.r / 255.0); in.push_real(1 - c.g / 255.0); in.push_real(1 - c.b / 255.0); in.push_real(0);
    }),
    OP("currenthsbcolor", { in.push_real(0); in.push_real(0); in.push_real(0); }),
    OP("currentcolor", {
      const model::Color c = in.gs_.fill.value_or(model::Color{});
      in.push_real((0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255);
    }),
    OP("currentcolorspace", { in.push(in.heap().array_of({in.gs_.space})); }),
    OP("currentpoint", { const Pt p = in.current_user(); in.push_real(p.x); in.push_real(p.y); }),
    OP("pathbbox", {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      bool first = true;
      const Matrix inv = invert(in.gs_.ctm).value_or(Matrix{});
      in.work(in.path_.size());
      for (const auto& e : in.path_) {
        // A closing element has no point of its own; its empty points would pull the box to
        // wherever the inverse takes (0, 0).
        if (e.kind == PathElem::Close) continue;
        for (const Pt* q : {&e.a, &e.b, &e.c}) {
          // Moves and lines use a alone, so the loop stops after it; curves use all three. Control
          // points count as well, so the box can be larger than the curve itself.
          if (q != &e.a && e.kind != PathElem::Curve) break;
          // The path is in device space while the program expects user coordinates, so each point
          // goes back through the inverse of the present CTM before it is compared.
          const Pt u = inv.apply(q->x, q->y);
          // The first point sets all four sides. Starting from the zeros would stretch the box to
          // the origin: a path from 10 to 20 would report 0 to 20. An empty path keeps the zeros.
          if (first) { x0 = x1 = u.x; y0 = y1 = u.y; first = false; }
          x0 = std::min(x0, u.x); y0 = std::min(y0, u.y); x1 = std::max(x1, u.x); y1 = std::max(y1, u.y);
        }
      }
      in.push_real(x0); in.push_real(y0); in.push_real(x1); in.push_real(y1);
    }),
    POP("pathforall", 4),
    POP("setbbox", 4),
    NOP("showpage"), NOP("copypage"), NOP("erasepage"),
    POP("setpagedevice", 1),
    OP("currentpagedevice", in.push(make_dict(in))),
    // fonts and text: no painting
    OP("findfont", { in.pop(); in.push(make_dict(in)); }),
    POP("scalefont", 1), POP("makefont", 1), POP("setfont", 1), POP("selectfont", 2),
    OP("definefont", { const PsValue f = in.pop(); in.pop(); in.push(f); }),
    POP("undefinefont", 1),
    OP("currentfont", in.push(make_dict(in))),
    OP("rootfont", in.push(make_dict(in))),
    POP("show", 1), POP("ashow", 3), POP("widthshow", 4), POP("awidthshow", 6), POP("kshow", 2),
    POP("xshow", 2), POP("yshow", 2), POP("xyshow", 2), POP("glyphshow", 1), POP("cshow", 2), POP("charpath", 2),
    OP("stringwidth", { in.pop(); in.push_real(0); in.push_real(0); }),
    POP("setcachedevice", 6), POP("setcachedevice2", 10), POP("setcharwidth", 2),
    OP("image", in.os_.clear()), OP("imagemask", in.os_.clear()), OP("colorimage", in.os_.clear()),
    // operand stack
    OP("pop", in.pop()),
    OP("dup", { if (!in.os_.empty()) in.push(in.os_.back()); }),
    OP("exch", { if (in.os_.size() >= 2) std::swap(in.os_[in.os_.size() - 1], in.os_[in.os_.size() - 2]); }),
    OP("copy", copy(in)),
    OP("index", {
      const double n = in.num();
      if (n >= 0 && n < static_cast<double>(in.os_.size())) in.push(in.os_[in.os_.size() - 1 - static_cast<std::size_t>(n)]);
    }),
    OP("roll", roll(in)),
    OP("clear", { in.work(in.os_.size()); in.os_.clear(); }),
    OP("count", in.push(PsValue::integer(static_cast<double>(in.os_.size())))),
    OP("mark", { PsValue m; m.kind = PsValue::Mark; in.push(m); }),
    OP("cleartomark", {
      const std::size_t mark = above_mark(in);
      in.os_.resize(mark == 0 ? 0 : mark - 1);
    }),
    OP("counttomark", {
      const std::size_t mark = above_mark(in);
      in.push(PsValue::integer(static_cast<double>(in.os_.size() - mark)));
    }),
    // arithmetic
    OP("add", arith(in, 0)), OP("sub", arith(in, 1)), OP("mul", arith(in, 2)),
    OP("div", { const double b = in.num(), a = in.num(); in.push_real(b == 0 ? 0 : a / b); }),
    OP("idiv", { const double b = int_part(in.num()), a = int_part(in.num()); in.push(PsValue::integer(b == 0 ? 0 : std::trunc(a / b))); }),
    OP("mod", { const double b = int_part(in.num()), a = int_part(in.num()); in.push(PsValue::integer(b == 0 ? 0 : std::fmod(a, b))); }),
    OP("neg", { const PsValue v = in.pop(); if (v.kind == PsValue::Int) in.push(PsValue::integer(-v.num)); else in.push_real(v.number() ? -v.num : 0); }),
    OP("abs", { const PsValue v = in.pop(); if (v.kind == PsValue::Int) in.push(PsValue::integer(std::fabs(v.num))); else in.push_real(v.number() ? std::fabs(v.num) : 0); }),
    OP("sqrt", in.push_real(std::sqrt(std::max(0.0, in.num())))),
    OP("sin", in.push_real(std::sin(in.num() * 3.14159265358979323846 / 180))),
    OP("cos", in.push_real(std::cos(in.num() * 3.14159265358979323846 / 180))),
    OP("atan", {
      const double b = in.num(), a = in.num();
      double d = std::atan2(a, b) * 180 / 3.14159265358979323846;
      if (d < 0) d += 360;
      in.push_real(d);
    }),
    OP("exp", { const double b = in.num(), a = in.num(); in.push_real(std::pow(a, b)); }),
    OP("ln", { const double a = in.num(); in.push_real(a > 0 ? std::log(a) : 0); }),
    OP("log", { const double a = in.num(); in.push_real(a > 0 ? std::log10(a) : 0); }),
    OP("round", { const PsValue v = in.pop(); const double r = std::floor((v.number() ? v.num : 0) + 0.5); if (v.kind == PsValue::Int) in.push(PsValue::integer(r)); else in.push_real(r); }),
    OP("truncate", { const PsValue v = in.pop(); const double r = std::trunc(v.number() ? v.num : 0); if (v.kind == PsValue::Int) in.push(PsValue::integer(r)); else in.push_real(r); }),
    OP("floor", { const PsValue v = in.pop(); const double r = std::floor(v.number() ? v.num : 0); if (v.kind == PsValue::Int) in.push(PsValue::integer(r)); else in.push_real(r); }),
    OP("ceiling", { const PsValue v = in.pop(); const double r = std::ceil(v.number() ? v.num : 0); if (v.kind == PsValue::Int) in.push(PsValue::integer(r)); else in.push_real(r); }),
    OP("cvi", { const PsValue v = in.pop(); double r = 0; if (v.number()) r = int_part(v.num); else if (v.kind == PsValue::String) r = int_part(number_in(in, *v.str)); in.push(PsValue::integer(r)); }),
    OP("cvr", { const PsValue v = in.pop(); double r = 0; if (v.number()) r = v.num; else if (v.kind == PsValue::String) r = number_in(in, *v.str); in.push_real(r); }),
    OP("rand", in.push(PsValue::integer(0))), POP("srand", 1), OP("rrand", in.push(PsValue::integer(0))),
    OP("eq", compare(in, 0)), OP("ne", compare(in, 1)), OP("gt", compare(in, 2)),
    OP("ge", compare(in, 3)), OP("lt", compare(in, 4)), OP("le", compare(in, 5)),
    OP("and", logic(in, 0)), OP("or", logic(in, 1)), OP("xor", logic(in, 2)),
    OP("not", {
      const PsValue v = in.pop();
      if (v.kind == PsValue::Bool) in.push(PsValue::boolean(v.num == 0));
      else in.push(PsValue::integer(static_cast<double>(~static_cast<long long>(int_part(v.num)))));
    }),
    OP("bitshift", {
      const double s = std::clamp(int_part(in.num()), -62.0, 62.0);
      const auto v = static_cast<long long>(int_part(in.num()));
      const int k = static_cast<int>(s);
      in.push(PsValue::integer(static_cast<double>(k >= 0 ? static_cast<long long>(static_cast<unsigned long long>(v) << k) : v >> -k)));
    }),
    OP("true", in.push(PsValue::boolean(true))),
    OP("false", in.push(PsValue::boolean(false))),
    OP("null", in.push({})),
    // control
    OP("exec", { const PsValue v = in.pop(); in.call(v); }),
    OP("if", { const PsValue p = in.pop(); const PsValue c = in.pop(); if (c.num != 0 && (c.kind == PsValue::Bool || c.number())) in.call(p); }),
    OP("ifelse", { const PsValue b = in.pop(), a = in.pop(); const PsValue c = in.pop(); in.call(c.num != 0 ? a : b); }),
    OP("for", {
      const PsValue proc = in.pop();
      const PsValue lim = in.pop(), inc = in.pop(), ini = in.pop();
      const bool ints = ini.kind == PsValue::Int && inc.kind == PsValue::Int && lim.kind != PsValue::Real;
      const double step = inc.number() ? inc.num : 0, end = lim.number() ? lim.num : 0;
      if (step == 0 || !std::isfinite(step)) return;
      for (double v = ini.number() ? ini.num : 0; step > 0 ? v <= end : v >= end; v += step) {
        // The counter is an integer when start and step are integers and the limit is not a real,
        // so 0 1 3 pushes the integers 0, 1, 2, 3. A real limit alone is enough to make it real.
        // The zero step was refused above, as it would never reach the limit.
        in.push(ints ? PsValue::integer(v) : PsValue::real(v));
        // The way out for exit and stop, and for a limit that lies very far off.
        if (!in.body(proc)) return;
      }
    }),
    OP("repeat", {
      const PsValue proc = in.pop();
      const double n = in.num();
      const long count = static_cast<long>(std::isfinite(n) ? std::clamp(n, 0.0, kMaxRepeat) : 0);
      for (long i = 0; i < count; ++i)
        if (!in.body(proc)) return;
    }),
    OP("loop", {
      const PsValue proc = in.pop();
      while (in.body(proc)) {}
    }),
    OP("exit", in.exit_ = true),
    OP("stop", in.stop_ = true),
    OP("stopped", {
      const PsValue proc = in.pop();
      in.call(proc);
      const bool stopped = in.stop_;
      in.stop_ = false;
      in.exit_ = false;
      in.push(PsValue::boolean(stopped));
    }),
    OP("quit", in.halt_ = true),
    OP("forall", forall(in)),
    // dictionaries
    OP("dict", { in.num(); in.push(make_dict(in)); }),
    OP("def", { PsValue v = in.pop(); const PsValue k = in.pop(); key_def(in, in.top_dict(), k, std::move(v)); }),
    OP("store", {
      PsValue v = in.pop();
      const PsValue k = in.pop();
      std::string key = in.key(k);
      const auto at = in.find_dict(key);
      if (in.halted()) return;
      if (at) in.heap().define(*in.dstack_[*at], std::move(key), std::move(v));
      else in.heap().define(*in.top_dict(), std::move(key), std::move(v));
    }),
    OP("load", { const PsValue k = in.pop(); const PsValue* v = in.lookup(in.key(k)); in.push(v ? *v : PsValue{}); }),
    OP("begin", {
      const PsValue d = in.pop();
      if (d.kind == PsValue::Dict && in.dstack_.size() < kMaxDicts + 3) in.push_dict(d.dict);
    }),
    OP("end", { if (in.dstack_.size() > 3) in.pop_dict(); }),
    OP("currentdict", { PsValue d; d.kind = PsValue::Dict; d.dict = in.top_dict(); in.push(d); }),
    OP("known", {
      const PsValue k = in.pop(), d = in.pop();
      in.push(PsValue::boolean(d.kind == PsValue::Dict && d.dict->count(in.key(k)) > 0));
    }),
    OP("where", {
      const std::string key = in.key(in.pop());
      if (const auto at = in.find_dict(key)) {
        // The value shares the dictionary found on the stack and is no copy, so a put into it
        // changes what later lookups see.
        PsValue d; d.kind = PsValue::Dict; d.dict = in.dstack_[*at];
        in.push(d); in.push(PsValue::boolean(true));
        return;
      }
      in.push(PsValue::boolean(false));
    }),
    OP("undef", { const PsValue k = in.pop(), d = in.pop(); if (d.kind == PsValue::Dict) in.heap().undefine(*d.dict, in.key(k)); }),
    OP("length", length(in)),
    OP("maxlength", { const PsValue d = in.pop(); in.push(PsValue::integer(d.kind == PsValue::Dict ? static_cast<double>(d.dict->size() + 1) : 0)); }),
    OP("get", get(in)),
    OP("put", put(in)),
    OP("getinterval", getinterval(in)),
    OP("putinterval", putinterval(in)),
    OP("userdict", { PsValue d; d.kind = PsValue::Dict; d.dict = in.dstack_[2]; in.push(d); }),
    OP("globaldict", { PsValue d; d.kind = PsValue::Dict; d.dict = in.dstack_[1]; in.push(d); }),
    OP("systemdict", { PsValue d; d.kind = PsValue::Dict; d.dict = in.systemdict_; in.push(d); }),
    OP("statusdict", in.push(make_dict(in))), OP("errordict", in.push(make_dict(in))), OP("$error", in.push(make_dict(in))),
    OP("countdictstack", in.push(PsValue::integer(static_cast<double>(in.dstack_.size())))),
    OP("dictstack", { in.pop(); in.push(make_array(in, 0)); }),
    OP("cleardictstack", { while (in.dstack_.size() > 3) in.pop_dict(); }),
    NOP("readonly"), NOP("executeonly"), NOP("noaccess"),
    OP("rcheck", { in.pop(); in.push(PsValue::boolean(true)); }),
    OP("wcheck", { in.pop(); in.push(PsValue::boolean(true)); }),
    OP("xcheck", {
      const PsValue v = in.pop();
      in.push(PsValue::boolean(v.kind == PsValue::Proc || v.kind == PsValue::Operator || (v.kind == PsValue::Name && v.exec)));
    }),
    OP("cvx", {
      PsValue v = in.pop();
      if (v.kind == PsValue::Array) v.kind = PsValue::Proc;
      else if (v.kind == PsValue::Name) v.exec = true;
      in.push(std::move(v));
    }),
    OP("cvlit", {
      PsValue v = in.pop();
      if (v.kind == PsValue::Proc) v.kind = PsValue::Array;
      else if (v.kind == PsValue::Name) v.exec = false;
      in.push(std::move(v));
    }),
    OP("cvn", { const PsValue v = in.pop(); in.push(in.name_value(v.kind == PsValue::String ? *v.str : text_of(v))); }),
    OP("cvs", { in.pop(); const PsValue v = in.pop(); in.push(string_of(in, v)); }),
    OP("cvrs", { in.pop(); in.num(); const PsValue v = in.pop(); in.push(string_of(in, v)); }),
    OP("type", {
      static const char* kTypes[] = {"nulltype", "integertype", "realtype", "booleantype", "marktype", "stringtype",
                                     "nametype", "arraytype", "arraytype", "dicttype", "operatortype", "savetype"};
      PsValue t = PsValue::literal(kTypes[in.pop().kind]);
      t.exec = true;
      in.push(t);
    }),
    OP("array", {
      const double n = in.num();
      const auto count = static_cast<std::size_t>(std::isfinite(n) ? std::clamp(n, 0.0, kMaxLength) : 0);
      if (!in.heap().fits(count * sizeof(PsValue))) return;
      in.work(count);
      in.push(make_array(in, count));
    }),
    OP("packedarray", {
      const double n = in.num();
      const auto count = static_cast<std::size_t>(std::isfinite(n) ? std::clamp(n, 0.0, static_cast<double>(in.os_.size())) : 0);
      in.work(count);
      std::vector<PsValue> items(std::make_move_iterator(in.os_.end() - static_cast<long>(count)),
                                 std::make_move_iterator(in.os_.end()));
      in.os_.resize(in.os_.size() - count);
      in.push(in.heap().array_of(std::move(items)));
    }),
    POP("setpacking", 1),
    OP("currentpacking", in.push(PsValue::boolean(false))),
    OP("[", { PsValue m; m.kind = PsValue::Mark; in.push(m); }),
    OP("]", close_array(in, PsValue::Array)),
    OP("<<", { PsValue m; m.kind = PsValue::Mark; in.push(m); }),
    OP(">>", close_dict(in)),
    OP("aload", {
      const PsValue a = in.pop();
      if (is_array(a)) {
        // Counted before the pushes, because a short program can put a long array on the stack
        // again and again.
        in.work(a.arr->size());
        // Elements go up first to last and the array itself on top of them, so [1 2] aload leaves
        // 1, 2, [1 2]. The local a keeps the elements alive meanwhile.
        for (const auto& x : *a.arr) in.push(x);
      }
      in.push(a);
    }),
    OP("astore", {
      PsValue a = in.pop();
      if (!is_array(a) || a.arr->size() > in.os_.size()) { in.push(a); return; }
      const std::size_t n = a.arr->size();
      in.work(n);
      std::copy(in.os_.end() - static_cast<long>(n), in.os_.end(), a.arr->begin());
      in.os_.resize(in.os_.size() - n);
      in.push(a);
    }),
    OP("string", {
      const double n = in.num();
      const auto count = static_cast<std::size_t>(std::isfinite(n) ? std::clamp(n, 0.0, kMaxLength) : 0);
      if (!in.heap().fits(count)) return;
      in.work_bytes(count);
      in.push(in.heap().string(std::string(count, '\0')));
    }),
    OP("search", search(in, false)),
    OP("anchorsearch", search(in, true)),
    OP("token", { in.pop(); in.push(PsValue::boolean(false)); }),
    POP("=", 1), POP("==", 1), POP("print", 1), NOP("pstack"), NOP("stack"), NOP("flush"),
    OP("currentfile", in.push({})),
    OP("readstring", { in.pop_n(2); in.push(in.heap().string("")); in.push(PsValue::boolean(false)); }),
    OP("readhexstring", { in.pop_n(2); in.push(in.heap().string("")); in.push(PsValue::boolean(false)); }),
    OP("readline", { in.pop_n(2); in.push(in.heap().string("")); in.push(PsValue::boolean(false)); }),
    OP("read", { in.pop(); in.push(PsValue::boolean(false)); }),
    POP("closefile", 1), POP("flushfile", 1),
    OP("file", pop_then(in, 2, 1)),
    OP("status", { in.pop(); in.push(PsValue::boolean(false)); }),
    POP("run", 1),
    NOP("bind"),
    OP("version", in.push(in.heap().string("3010"))),
    OP("languagelevel", in.push(PsValue::integer(3))),
    OP("product", in.push(in.heap().string("Pelmorastix"))),
    OP("revision", in.push(PsValue::integer(0))), OP("serialnumber", in.push(PsValue::integer(0))),
    OP("realtime", in.push(PsValue::integer(0))), OP("usertime", in.push(PsValue::integer(0))),
    OP("vmstatus", { in.push(PsValue::integer(0)); in.push(PsValue::integer(0)); in.push(PsValue::integer(0)); }),
    POP("vmreclaim", 1), POP("setvmthreshold", 1),
    OP("currentglobal", in.push(PsValue::boolean(false))), POP("setglobal", 1),
    OP("gcheck", { in.pop(); in.push(PsValue::boolean(false)); }),
    OP("findresource", { in.pop_n(2); in.push(make_dict(in)); }),
    OP("defineresource", { in.pop(); const PsValue v = in.pop(); in.pop(); in.push(v); }),
    OP("resourcestatus", { in.pop_n(2); in.push(PsValue::boolean(false)); }),
    POP("undefineresource", 2),
    OP("findencoding", { in.pop(); in.push(make_array(in, 0)); }),
    OP("StandardEncoding", in.push(make_array(in, 0))), OP("ISOLatin1Encoding", in.push(make_array(in, 0))),
    POP("sethalftone", 1), OP("currenthalftone", in.push(make_dict(in))),
    POP("setscreen", 3),
    OP("currentscreen", { in.push(PsValue::integer(60)); in.push(PsValue::integer(45)); in.push(make_array(in, 0, PsValue::Proc)); }),
    POP("settransfer", 1),
    OP("currenttransfer", in.push(make_array(in, 0, PsValue::Proc))),
    POP("setcolortransfer", 4), POP("setblackgeneration", 1), POP("setundercolorremoval", 1), POP("setcolorrendering", 1),
    OP("currentsystemparams", in.push(make_dict(in))), OP("currentuserparams", in.push(make_dict(in))),
    POP("setsystemparams", 1), POP("setuserparams", 1),
    OP("internaldict", { in.pop(); in.push(make_dict(in)); }),
    POP("echo", 1),
    OP("countexecstack", in.push(PsValue::integer(0))),
    NOP("execstack"),
    POP("ufill", 1), POP("ustroke", 1), POP("ueofill", 1), POP("uappend", 1),
    OP("upath", { in.pop(); in.push(make_array(in, 0)); }),
    NOP("ucache"), POP("setshared", 1), OP("currentshared", in.push(PsValue::boolean(false))),
    POP("setcolorscreen", 12),
    POP("sh", 1), POP("shfill", 1),
};

PsOp ai_lookup(const std::string& n) {
  // Built once, on the first call, and read without change afterwards.
  static const std::unordered_map<std::string, PsOp> table = [] {
    std::unordered_map<std::string, PsOp> t;
    // Gives one operator to several spellings. A name added twice would take the later operator,
    // so the lists must not overlap.
    const auto add = [&](std::initializer_list<const char*> names, PsOp op) {
      for (const char* n : names) t[n] = op;
    };
    add({"m", "mo"}, moveto);
    add({"l", "L", "li"}, lineto);
    add({"c", "C", "cv"}, curveto);
    add({"v", "V"}, curve_v);
    add({"y", "Y"}, curve_y);
    add({"h", "H", "cp"}, [](I& in) { in.close(); });
    // The path is closed before it is painted for both f and F. For stroking, and for fill with
    // stroke, case decides: s and b close first, S and B paint the path as it stands.
    add({"f", "F"}, [](I& in) { in.close(); in.paint(true, false, false); });
    add({"s"}, [](I& in) { in.close(); in.paint(false, true, false); });
    add({"S"}, [](I& in) { in.paint(false, true, false); });
    add({"b"}, [](I& in) { in.close(); in.paint(true, true, false); });
    add({"B"}, [](I& in) { in.paint(true, true, false); });
    add({"n", "N"}, [](I& in) { in.newpath(); });
    // *u and *U bracket a group of paths: the first opens a compound and the second ends it, so
    // both must reach the interpreter in order.
    add({"*u"}, [](I& in) { in.begin_compound(); });
    add({"*U"}, [](I& in) { in.end_compound(); });
    add({"q"}, gsave);
    add({"Q"}, grestore);
    // A negative width counts by its size, as in setlinewidth, so the stored width is never below
    // zero.
    add({"w"}, [](I& in) { in.gs_.width = std::fabs(in.num()); });
    add({"j"}, [](I& in) { in.gs_.join = join_of(in.num()); });
    add({"J"}, [](I& in) { in.gs_.cap = cap_of(in.num()); });
    add({"d"}, dash);
    // Lower case sets the fill colour, upper case the stroke colour.
    add({"g"}, [](I& in) { const double g = in.num(); in.set_fill(rgb(g, g, g)); });
    // These set one colour each, whereas setgray, setrgbcolor and setcmykcolor in the table above
    // hand theirs to in.device together with a colour space name.
    add({"G"}, [](I& in) { const double g = in.num(); in.set_stroke(rgb(g, g, g)); });
    add({"k"}, [](I& in) { const auto [c, m, y, k] = in.nums<4>(); in.set_fill(cmyk(c, m, y, k)); });
    add({"K"}, [](I& in) { const auto [c, m, y, k] = in.nums<4>(); in.set_stroke(cmyk(c, m, y, k)); });
    add({"Xa"}, [](I& in) { const auto [r, g, b] = in.nums<3>(); in.set_fill(rgb(r, g, b)); });
    add({"XA"}, [](I& in) { const auto [r, g, b] = in.nums<3>(); in.set_stroke(rgb(r, g, b)); });
    // The four custom colour operators share one routine. The second argument is true for the
    // stroke forms X and XX, the first for the pair Xx and XX.
    add({"x"}, [](I& in) { in.custom(false, false); });
    add({"X"}, [](I& in) { in.custom(false, true); });
    add({"Xx"}, [](I& in) { in.custom(true, false); });
    add({"XX"}, [](I& in) { in.custom(true, true); });
    // Any number but 0 turns the rule on. It is kept in the graphics state and so outlasts the
    // path being built.
    add({"XR"}, [](I& in) { in.gs_.even_odd = in.num() != 0; });
    // These have no effect on the drawing here and take one operand each, so values below that
    // operand survive.
    add({"A", "D", "M", "O", "R", "i", "Xy", "XP"}, [](I& in) { in.pop(); });
    // The whole operand stack is emptied, so no operand count is needed for these names and
    // nothing meant for them is left for the next path operator.
    add({"Bb", "BB", "Bg", "Bh", "Bc", "Bm", "BS", "Bd", "BD", "XI", "Lb", "LB", "Ln", "Lp", "Lv", "To", "TO",
         "Tp", "TP", "Tx", "TX", "Tk", "Tc", "Tz", "Ta", "Tt", "Tf", "Tl", "Tr", "TR", "T*", "Tb", "TB", "XT",
         "Xk", "XK", "Xt", "XQ", "Xq", "XS", "Xs", "P", "p", "Z", "z"},
        [](I& in) { in.os_.clear(); });
    return t;
  }();
  const auto f = table.find(n);
  // nullptr means the name is not in the Illustrator set. Callers must test for it before calling
  // the result.
  return f == table.end() ? nullptr : f->second;
}

}  // namespace

// The order of this list is fixed for the whole run, so the indexes from builtin_index can be used
// on it at any time.
const std::vector<std::pair<const char*, PsOp>>& PsInterp::builtins() { return kBuiltins; }

// Maps a name to its place in builtins(). It is filled on the first call and then kept, so that
// call has to come after kBuiltins itself is initialised; one made earlier, from another static
// initialiser, would keep an empty index for good.
const std::unordered_map<std::string, std::size_t>& PsInterp::builtin_index() {
  static const std::unordered_map<std::string, std::size_t> index = [] {
    std::unordered_map<std::string, std::size_t> m;
    // Should a name stand in the table twice, the later entry wins here.
    for (std::size_t i = 0; i < kBuiltins.size(); ++i) m[kBuiltins[i].first] = i;
    return m;
  }();
  return index;
}

PsOp PsInterp::ai_op(const std::string& name) { return ai_lookup(name); }

}  // namespace imports
