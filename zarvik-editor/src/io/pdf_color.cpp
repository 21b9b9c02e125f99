/*
 * Reduces a colour given in a PDF colour space to a single model colour. to_rgb branches on the
 * space's family name: device-like families convert directly, while Indexed, Separation, DeviceN
 * and some ICCBased spaces first map the components into a base or alternate space and enter
 * to_rgb again. Tints go through eval_function, which hands each function dictionary to eval_one.
 * Both recursions carry a depth, so a space or function that refers to itself still ends. A
 * missing result means the colour could not be worked out, and pattern_color answers that case
 * with grey.
 */
#include "pdf_color.h"

#include <algorithm>
#include <cmath>

#include "pdf_filters.h"
#include "zarvik-editor/io/import_build.h"

namespace imports {
namespace {

// Nesting limit for spaces defined through other spaces. Beyond it to_rgb gives no value, while
// component_count stops following alternates and answers 1.
constexpr int kMaxSpaceDepth = 8;

model::Color rgb(double r, double g, double b) { return rgb_color(r, g, b); }
model::Color cmyk(double c, double m, double y, double k) { return cmyk_color(c, m, y, k); }

// Reading past the end gives 0, so callers may pass fewer components than a space takes without
// checking first.
double comp(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

// Follows a reference before looking at the kind. The result is borrowed from the resolved value,
// not a copy.
const PdfArray* array_of(const PdfFile& file, const PdfValue& v) {
  const PdfValue& r = file.resolve(v);
  return r.kind == PdfValue::Array ? r.array.get() : nullptr;
}

// An entry that is not a number becomes 0 instead of being dropped, so that the low/high pairs of
// Domain, Range or Encode keep their positions. A null or non-array value gives an empty vector,
// which lets callers fall back to defaults.
std::vector<double> numbers(const PdfFile& file, const PdfValue* v) {
  std::vector<double> out;
  if (!v) return out;
  if (const PdfArray* a = array_of(file, *v))
    for (const auto& x : *a) {
      double n = 0;
      out.push_back(file.number(&x, n) ? n : 0.0);
    }
  return out;
}

// Maps x from a0..a1 to b0..b1 without clamping the result. An input interval of almost no width
// gives b0, since the division would otherwise blow up.
double linear(double x, double a0, double a1, double b0, double b1) {
  if (std::fabs(a1 - a0) < 1e-12) return b0;
  return b0 + (x - a0) * (b1 - b0) / (a1 - a0);
}

model::Color lab(double l, double a, double b) {
  // The finite test comes first because clamp lets NaN through unchanged.
  l = std::isfinite(l) ? std::clamp(l, 0.0, 100.0) : 0.0;
  a = std::isfinite(a) ? std::clamp(a, -128.0, 127.0) : 0.0;
  b = std::isfinite(b) ? std::clamp(b, -128.0, 127.0) : 0.0;
  // With l = 100 and a = b = 0 all three terms are 1, which is white; a shifts only fx and b
  // shifts only fz.
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  // Inverse of the Lab curve: a cube above 6/29 and a straight line below it. Both pieces give the
  // same value where they meet.
  const auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double X = 0.9643 * finv(fx), Y = finv(fy), Z = 0.8251 * finv(fz);
  // Colours outside the RGB gamut come out negative or above 1. Clamping before the sRGB curve
  // keeps a negative base out of pow.
  const auto gamma = [](double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  };
  return rgb(gamma(3.2406 * X - 1.5372 * Y - 0.4986 * Z), gamma(-0.9689 * X + 1.8758 * Y + 0.0415 * Z),
             gamma(0.0557 * X - 0.204 * Y + 1.057 * Z));
}

// Type 4: a calculator program.
struct Calculator {
  std::string_view src;
  // The top is at the back. Truth values are stored as 1 and 0, so one stack of doubles serves
  // arithmetic, comparisons and conditions.
  std::vector<double> stack;
  // Steps left for operators and executed conditionals; pushing a number is free. Once used up,
  // operators are passed over but the text is still read to its end.
  long budget = 100000;

  // An empty stack yields 0, so a program that takes too many operands goes on with zeros.
  double pop() {
    if (stack.empty()) return 0;
    const double v = stack.back();
    stack.pop_back();
    return v;
  }
  // Values beyond the thousandth are dropped, which bounds what a program can pile up through dup
  // and copy.
  void push(double v) {
    if (stack.size() < 1000) stack.push_back(v);
  }
  // Runs the procedure starting after "{" at lex; returns at its "}".
  void run(Lexer& lex, bool execute, int depth) {
    // With execute false the body is only scanned: braces are matched and no operator runs. Each
    // nested procedure is scanned first, because the word that decides its fate stands after it.
    for (;;) {
      Token t = lex.next();
      if (t.kind == Token::End) return;
      if (t.kind == Token::Keyword && t.text == "}") return;
      if (t.kind == Token::Keyword && t.text == "{") {
        // Each brace level is a recursive call, so the nesting has to be bounded to protect the
        // call stack.
        if (depth > 100) return;
        // Just inside the brace, so that the body can be run later by seeking back here.
        const std::size_t start = lex.pos();
        run(lex, false, depth + 1);
        // if / ifelse follow one or two procedures.
        const std::size_t save = lex.pos();
        Token n = lex.next();
        if (n.kind == Token::Keyword && n.text == "{") {
          const std::size_t start_b = lex.pos();
          run(lex, false, depth + 1);
          Token op = lex.next();
          // The budget is tested last, so a conditional that is merely scanned costs no step.
          if (execute && op.kind == Token::Keyword && op.text == "ifelse" && budget-- > 0) {
            const std::size_t after = lex.pos();
            // In "1 { 2 } { 3 } ifelse" both bodies have been scanned when pop gives 1. The lexer
            // goes back to start, 2 is pushed, and the seek to after resumes behind ifelse.
            lex.seek(pop() != 0 ? start : start_b);
            run(lex, true, depth + 1);
            lex.seek(after);
          }
          continue;
        }
        if (execute && n.kind == Token::Keyword && n.text == "if" && budget-- > 0) {
          const std::size_t after = lex.pos();
          if (pop() != 0) {
            lex.seek(start);
            run(lex, true, depth + 1);
          }
          lex.seek(after);
          continue;
        }
        // The token that was looked at is handed back to the main loop. If it was the "}" of the
        // enclosing procedure, swallowing it would make that procedure run on past its end.
        lex.seek(save);
        continue;
      }
      if (!execute) continue;
      if (t.kind == Token::Number) {
        push(t.num);
        continue;
      }
      if (t.kind != Token::Keyword || budget-- <= 0) continue;
      op(t.text);
    }
  }
  // Words with one operand or their own stack handling are tested first, because the last branch
  // pops two values before it knows the word.
  void op(const std::string& w) {
    // The parameter type also selects the double overload of functions such as std::fabs.
    const auto un = [&](double (*f)(double)) { push(f(pop())); };
    if (w == "true") push(1);
    else if (w == "false") push(0);
    else if (w == "abs") un(std::fabs);
    else if (w == "neg") push(-pop());
    else if (w == "ceiling") un(std::ceil);
    else if (w == "floor") un(std::floor);
    else if (w == "round") push(std::floor(pop() + 0.5));
    else if (w == "truncate" || w == "cvi") un(std::trunc);
    else if (w == "cvr") {}
    else if (w == "sqrt") push(std::sqrt(std::max(0.0, pop())));
    else if (w == "sin") push(std::sin(pop() * M_PI / 180));
    else if (w == "cos") push(std::cos(pop() * M_PI / 180));
    else if (w == "ln") un(std::log);
    else if (w == "log") un(std::log10);
    else if (w == "not") { const double a = pop(); push(a == 0 ? 1 : 0); }
    else if (w == "dup") { const double a = pop(); push(a); push(a); }
    else if (w == "pop") pop();
    else if (w == "exch") { const double b = pop(), a = pop(); push(b); push(a); }
    else if (w == "copy") {
      const int n = static_cast<int>(std::clamp(pop(), 0.0, 1000.0));
      // The size is taken before the first push changes it. With 5 6 on the stack and n = 2, the
      // pushes read slots 0 and 1 and leave 5 6 5 6. Asking for more than the stack holds copies
      // nothing.
      const std::size_t sz = stack.size();
      for (int i = 0; i < n && static_cast<std::size_t>(n) <= sz; ++i) push(stack[sz - n + i]);
    } else if (w == "index") {
      const double n = pop();
      // Index 0 is the top: with 7 8 9 on the stack, n = 2 gives 7. An index outside the stack
      // gives 0.
      push(n >= 0 && n < static_cast<double>(stack.size()) ? stack[stack.size() - 1 - static_cast<std::size_t>(n)] : 0);
    } else if (w == "roll") {
      const double jd = pop(), nd = pop();
      const long n = static_cast<long>(std::clamp(nd, 0.0, 1000.0));
      if (n > 0 && static_cast<std::size_t>(n) <= stack.size()) {
        // Whole turns are removed first, and a negative j becomes the equivalent positive one. For
        // 1 2 3 with n = 3 and j = -1, j becomes 2 and the rotation leaves 2 3 1.
        long j = static_cast<long>(std::fmod(std::isfinite(jd) ? jd : 0, static_cast<double>(n)));
        if (j < 0) j += n;
        std::rotate(stack.end() - n, stack.end() - j, stack.end());
      }
    } else {
      // The right operand is on top, so b comes off first: "7 2 sub" gives 5.
      const double b = pop(), a = pop();
      // Used by the integer words. The limit fits long long with room to spare and lies within the
      // range where a double holds each integer exactly; non-finite values become 0.
      const auto i = [](double v) { return static_cast<long long>(std::isfinite(v) ? std::clamp(v, -9e15, 9e15) : 0); };
      if (w == "add") push(a + b);
      else if (w == "sub") push(a - b);
      else if (w == "mul") push(a * b);
      else if (w == "div") push(b == 0 ? 0 : a / b);
      else if (w == "idiv") push(i(b) == 0 ? 0 : static_cast<double>(i(a) / i(b)));
      else if (w == "mod") push(i(b) == 0 ? 0 : static_cast<double>(i(a) % i(b)));
      else if (w == "exp") push(std::pow(a, b));
      else if (w == "atan") { double d = std::atan2(a, b) * 180 / M_PI; if (d < 0) d += 360; push(d); }
      else if (w == "and") push(static_cast<double>(i(a) & i(b)));
      else if (w == "or") push(static_cast<double>(i(a) | i(b)));
      else if (w == "xor") push(static_cast<double>(i(a) ^ i(b)));
      else if (w == "bitshift") { const long long s = std::clamp<long long>(i(b), -62, 62); push(static_cast<double>(s >= 0 ? i(a) << s : i(a) >> -s)); }
      else if (w == "eq") push(a == b);
      else if (w == "ne") push(a != b);
      else if (w == "gt") push(a > b);
      else if (w == "ge") push(a >= b);
      else if (w == "lt") push(a < b);
      else if (w == "le") push(a <= b);
      else { push(a); push(b); }  // unknown word: ignored
    }
  }
};

// Evaluates one function dictionary. Inputs are clipped to Domain before the type is looked at, so
// the branches below can rely on finite values inside it.
std::optional<std::vector<double>> eval_one(const PdfFile& file, const PdfValue& fnv,
                                            std::vector<double> in, int depth) {
  // A stitching function calls back into here for its parts, so one that lists itself would
  // otherwise never return.
  if (depth > 8) return std::nullopt;
  const PdfValue& fn = file.resolve(fnv);
  const PdfDict* d = file.dict(fn);
  if (!d) return std::nullopt;
  double type = -1;
  file.number(d->find("FunctionType"), type);
  const std::vector<double> domain = numbers(file, d->find("Domain"));
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Domain holds one pair per input, at 2i and 2i + 1. A missing pair counts as 0..1.
    const double lo = 2 * i + 1 < domain.size() ? domain[2 * i] : 0.0;
    const double hi = 2 * i + 1 < domain.size() ? domain[2 * i + 1] : 1.0;
    if (!std::isfinite(in[i])) in[i] = lo;
    // clamp needs its low bound not to exceed the high one, so a reversed pair is put in order
    // first.
    in[i] = std::clamp(in[i], std::min(lo, hi), std::max(lo, hi));
  }
  const std::vector<double> range = numbers(file, d->find("Range"));
  if (type == 2) {
    const std::vector<double> c0 = d->find("C0") ? numbers(file, d->find("C0")) : std::vector<double>{0};
    const std::vector<double> c1 = d->find("C1") ? numbers(file, d->find("C1")) : std::vector<double>{1};
    double n = 1;
    file.number(d->find("N"), n);
    double x = comp(in, 0);
    // pow of a negative base with a fractional exponent is NaN, hence the absolute value.
    if (n != 1) x = std::pow(std::fabs(x), n);
    std::vector<double> out;
    // Blends from C0 at x = 0 to C1 at x = 1. With C0 = 1, C1 = 0, N = 2 and input 0.5, x is 0.25
    // and the output 0.75. The shorter of the two arrays sets the number of outputs.
    for (std::size_t i = 0; i < std::min(c0.size(), c1.size()); ++i) out.push_back(c0[i] + x * (c1[i] - c0[i]));
    return out;
  }
  if (type == 3) {
    const PdfArray* fns = d->find("Functions") ? array_of(file, *d->find("Functions")) : nullptr;
    if (!fns || fns->empty()) return std::vector<double>{0};
    const std::vector<double> bounds = numbers(file, d->find("Bounds"));
    const std::vector<double> encode = numbers(file, d->find("Encode"));
    const double x = comp(in, 0);
    // k becomes the part of the domain that holds x; a value equal to a bound belongs to the part
    // above it. Comparing with the number of functions keeps k a valid index even when there are
    // too many bounds.
    std::size_t k = 0;
    while (k < bounds.size() && k + 1 < fns->size() && x >= bounds[k]) ++k;
    // The outermost parts end at the domain, the inner ones at their bounds. With domain 0..1, one
    // bound at 0.5 and encode 0..1 for both parts, x = 0.75 selects k = 1 and reaches the second
    // function as 0.5.
    const double lo = k == 0 ? (domain.size() >= 2 ? domain[0] : 0.0) : bounds[k - 1];
    const double hi = k < bounds.size() ? bounds[k] : (domain.size() >= 2 ? domain[1] : 1.0);
    const double e0 = 2 * k + 1 < encode.size() ? encode[2 * k] : 0.0;
    const double e1 = 2 * k + 1 < encode.size() ? encode[2 * k + 1] : 1.0;
    return eval_one(file, (*fns)[k], {linear(x, lo, hi, e0, e1)}, depth + 1);
  }
  if (type == 0 && fn.kind == PdfValue::Stream) {
    // Decoding gets a budget of its own here. The decoded size is then reported through
    // file.worked, and a refusal there ends the evaluation.
    ImportBudget budget;
    budget.limit = 1 << 24;
    auto data = decode_stream(file, fn, budget);
    if (!data.ok() || !file.worked(data->size())) return std::nullopt;
    const std::vector<double> size = numbers(file, d->find("Size"));
    const std::vector<double> encode = numbers(file, d->find("Encode"));
    std::vector<double> decode = numbers(file, d->find("Decode"));
    if (decode.empty()) decode = range;
    double bps = 8;
    file.number(d->find("BitsPerSample"), bps);
    const int bits = static_cast<int>(std::clamp(bps, 1.0, 32.0));
    const std::size_t outputs = range.size() / 2;
    // Position in the sample grid, with the first input varying fastest. For Size 4 by 3 and grid
    // position (2, 1), index is 2 + 1 * 4 = 6.
    std::uint64_t index = 0, stride = 1;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const double sz = i < size.size() ? std::clamp(size[i], 1.0, 1e9) : 1.0;
      const double lo = 2 * i + 1 < domain.size() ? domain[2 * i] : 0.0;
      const double hi = 2 * i + 1 < domain.size() ? domain[2 * i + 1] : 1.0;
      const double e0 = 2 * i + 1 < encode.size() ? encode[2 * i] : 0.0;
      const double e1 = 2 * i + 1 < encode.size() ? encode[2 * i + 1] : sz - 1;
      // Takes the nearest sample instead of blending neighbours; the clamp keeps each coordinate
      // inside its own axis, so it cannot spill into the next row.
      const double e = std::clamp(std::floor(linear(in[i], lo, hi, e0, e1) + 0.5), 0.0, sz - 1);
      index += static_cast<std::uint64_t>(e) * stride;
      stride *= static_cast<std::uint64_t>(sz);
    }
    std::vector<double> out;
    const std::string& bytes = *data;
    const double maxv = std::ldexp(1.0, bits) - 1;
    for (std::size_t o = 0; o < outputs; ++o) {
      // Samples are packed without padding, with the outputs of one grid position side by side.
      // Index 6 with 3 outputs of 8 bits starts at bit 144, which is byte 18.
      const std::uint64_t bit = (index * outputs + o) * static_cast<std::uint64_t>(bits);
      std::uint64_t v = 0;
      for (int b = 0; b < bits; ++b) {
        const std::uint64_t at = bit + static_cast<std::uint64_t>(b);
        // Bits past the end of the data read as 0. Within a byte the highest bit comes first.
        const int byte = at / 8 < bytes.size() ? static_cast<std::uint8_t>(bytes[at / 8]) : 0;
        v = (v << 1) | ((byte >> (7 - at % 8)) & 1);
      }
      const double d0 = 2 * o + 1 < decode.size() ? decode[2 * o] : 0.0;
      const double d1 = 2 * o + 1 < decode.size() ? decode[2 * o + 1] : 1.0;
      out.push_back(linear(static_cast<double>(v) / maxv, 0, 1, d0, d1));
    }
    return out;
  }
  if (type == 4 && fn.kind == PdfValue::Stream) {
    ImportBudget budget;
    budget.limit = 1 << 20;
    auto prog = decode_stream(file, fn, budget);
    if (!prog.ok()) return std::nullopt;
    Calculator calc;
    const long allowed = calc.budget;
    // The inputs go on in order, so the last one is on top when the program starts.
    calc.stack = in;
    Lexer lex(*prog);
    Token t = lex.next();
    if (t.kind == Token::Keyword && t.text == "{") calc.run(lex, true, 0);
    // The step counter can drop below zero after it has run out, so it is floored at 0 before the
    // used steps are worked out.
    if (!file.worked(prog->size(), static_cast<std::uint64_t>(allowed - std::max(0L, calc.budget))))
      return std::nullopt;
    const std::size_t outputs = range.size() / 2;
    std::vector<double> out(outputs, 0.0);
    // The last output is on top of the stack, so the results are filled in from the back. Values
    // left below them are ignored.
    for (std::size_t o = outputs; o-- > 0;) {
      double v = calc.stack.empty() ? 0.0 : calc.pop();
      out[o] = std::clamp(v, std::min(range[2 * o], range[2 * o + 1]), std::max(range[2 * o], range[2 * o + 1]));
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

// In an array each function supplies one component: all get the same inputs and only the first
// result of each is used. One failure fails the whole array.
std::optional<std::vector<double>> eval_function(const PdfFile& file, const PdfValue& fn,
                                                 const std::vector<double>& in) {
  if (const PdfArray* a = array_of(file, fn)) {
    std::vector<double> out;
    for (const auto& f : *a) {
      auto r = eval_one(file, f, in, 0);
      if (!r) return std::nullopt;
      out.push_back(comp(*r, 0));
    }
    return out;
  }
  return eval_one(file, fn, in, 0);
}

// A space is either a bare name or an array that starts with one; other shapes give an empty name.
std::string family(const PdfFile& file, const PdfValue& space) {
  const PdfValue& s = file.resolve(space);
  if (s.kind == PdfValue::Name) return s.text;
  if (s.kind == PdfValue::Array && !s.array->empty()) {
    const PdfValue& f = file.resolve((*s.array)[0]);
    if (f.kind == PdfValue::Name) return f.text;
  }
  return {};
}

namespace {
const PdfValue* element(const PdfFile& file, const PdfValue& space, std::size_t i) {
  const PdfValue& s = file.resolve(space);
  if (s.kind != PdfValue::Array || i >= s.array->size()) return nullptr;
  return &file.resolve((*s.array)[i]);
}

// N from the profile stream's dictionary, or 0 without such a stream, which sends callers to the
// Alternate space.
int icc_n(const PdfFile& file, const PdfValue& space) {
  const PdfValue* stream = element(file, space, 1);
  double n = 0;
  if (stream && stream->dict) file.number(stream->dict->find("N"), n);
  return static_cast<int>(n);
}
}  // namespace

int component_count(const PdfFile& file, const PdfValue& space, int depth) {
  const std::string f = family(file, space);
  if (f == "DeviceRGB" || f == "CalRGB" || f == "RGB" || f == "Lab") return 3;
  if (f == "DeviceCMYK" || f == "CalCMYK" || f == "CMYK") return 4;
  if (f == "Pattern") return 0;
  if (f == "ICCBased") {
    const int n = icc_n(file, space);
    if (n == 1 || n == 3 || n == 4) return n;
    const PdfValue* stream = element(file, space, 1);
    const PdfValue* alt = stream && stream->dict ? file.get(*stream->dict, "Alternate") : nullptr;
    return alt && depth < kMaxSpaceDepth ? component_count(file, *alt, depth + 1) : 1;
  }
  if (f == "DeviceN") {
    const PdfValue* names = element(file, space, 1);
    return names && names->kind == PdfValue::Array ? static_cast<int>(names->array->size()) : 1;
  }
  // Gray, Indexed and Separation spaces take one component, and so does an unrecognised family.
  return 1;
}

std::vector<double> initial_components(const PdfFile& file, const PdfValue& space) {
  const std::string f = family(file, space);
  const int n = component_count(file, space);
  // Tint spaces start at full ink; four-component spaces start at black through their last
  // component, and the rest at 0.
  if (f == "Separation" || f == "DeviceN") return std::vector<double>(static_cast<std::size_t>(n), 1.0);
  if (n == 4) return {0, 0, 0, 1};
  return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}

// Calibrated RGB and gray, and ICC spaces with a usable N, are handled like device spaces of the
// same size, without applying a profile.
std::optional<model::Color> to_rgb(const PdfFile& file, const PdfValue& space,
                                   const std::vector<double>& c, int depth) {
  if (depth > kMaxSpaceDepth) return std::nullopt;
  const std::string f = family(file, space);
  if (f == "DeviceGray" || f == "CalGray" || f == "G") return rgb(comp(c, 0), comp(c, 0), comp(c, 0));
  if (f == "DeviceRGB" || f == "CalRGB" || f == "RGB") return rgb(comp(c, 0), comp(c, 1), comp(c, 2));
  if (f == "DeviceCMYK" || f == "CalCMYK" || f == "CMYK") return cmyk(comp(c, 0), comp(c, 1), comp(c, 2), comp(c, 3));
  if (f == "Lab") return lab(comp(c, 0), comp(c, 1), comp(c, 2));
  if (f == "ICCBased") {
    const int n = icc_n(file, space);
    if (n == 1) return rgb(comp(c, 0), comp(c, 0), comp(c, 0));
    if (n == 3) return rgb(comp(c, 0), comp(c, 1), comp(c, 2));
    if (n == 4) return cmyk(comp(c, 0), comp(c, 1), comp(c, 2), comp(c, 3));
    const PdfValue* stream = element(file, space, 1);
    const PdfValue* alt = stream && stream->dict ? file.get(*stream->dict, "Alternate") : nullptr;
    return alt ? to_rgb(file, *alt, c, depth + 1) : std::nullopt;
  }
  if (f == "Indexed" || f == "I") {
    const PdfValue* base = element(file, space, 1);
    const PdfValue* lookup = element(file, space, 3);
    if (!base) return std::nullopt;
    std::string bytes;
    if (lookup && lookup->kind == PdfValue::String) bytes = lookup->text;
    else if (lookup && lookup->kind == PdfValue::Stream) {
      ImportBudget budget;
      budget.limit = 1 << 20;
      bytes = decode_stream(file, *lookup, budget).value_or(std::string());
      if (!file.worked(bytes.size())) return std::nullopt;
    }
    double index = comp(c, 0);
    if (!std::isfinite(index) || index < 0) index = 0;
    const int n = component_count(file, *base, depth + 1);
    // Each palette entry takes n bytes, so with an RGB base index 2 starts at byte 6. Working in
    // double keeps a huge index from overflowing before it is compared with the table size.
    const double start = std::floor(index + 0.5) * n;
    std::vector<double> comps;
    for (int i = 0; i < n; ++i) {
      const double at = start + i;
      comps.push_back(at < static_cast<double>(bytes.size()) ? static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(at)]) / 255.0 : 0.0);
    }
    return to_rgb(file, *base, comps, depth + 1);
  }
  if (f == "Separation" || f == "DeviceN") {
    const PdfValue* alt = element(file, space, 2);
    const PdfValue* fn = element(file, space, 3);
    if (!alt || !fn) return std::nullopt;
    // The function turns the tints into components of the alternate space, and the conversion
    // carries on there.
    auto out = eval_function(file, *fn, c);
    if (!out) return std::nullopt;
    return to_rgb(file, *alt, *out, depth + 1);
  }
  return std::nullopt;
}

model::Color pattern_color(const PdfFile& file, const PdfValue& pattern) {
  const model::Color grey{128, 128, 128, 255};
  const PdfDict* d = file.dict(pattern);
  double type = 0;
  if (!d || !file.number(d->find("PatternType"), type) || type != 2) return grey;
  const PdfDict* sh = d->find("Shading") ? file.dict(*d->find("Shading")) : nullptr;
  if (!sh) return grey;
  const PdfValue* space = file.get(*sh, "ColorSpace");
  const PdfValue* fn = file.get(*sh, "Function");
  if (space && fn) {
    const PdfDict* fd = file.dict(*fn);
    std::vector<double> dom = fd ? numbers(file, fd->find("Domain")) : std::vector<double>{};
    // A domain of 0..10 is sampled at 5. Without a readable Domain the middle is taken as 0.5.
    const double mid = dom.size() >= 2 ? (dom[0] + dom[1]) / 2 : 0.5;
    if (auto out = eval_function(file, *fn, {mid}))
      if (auto c = to_rgb(file, *space, *out)) return *c;
  }
  if (space && sh->find("Background")) {
    // Background is consulted only when the function gave no colour.
    if (auto c = to_rgb(file, *space, numbers(file, sh->find("Background")))) return *c;
  }
  return grey;
}

}  // namespace imports
