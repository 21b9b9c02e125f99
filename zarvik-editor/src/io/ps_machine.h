#pragma once
// The interpreter's state and the primitives its operators share.
#include "ps_interp.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace imports {

class PsInterp;
using PsOp = void (*)(PsInterp&);

namespace ps_limits {

constexpr std::size_t kMaxOperands = 20000;
constexpr std::size_t kDropOperands = 10000;
constexpr int kMaxCallDepth = 250;
constexpr std::size_t kMaxSaved = 256;
constexpr std::size_t kMaxDicts = 1000;
constexpr int kMaxSpaceDepth = 7;
constexpr double kMaxRepeat = 1000000;
constexpr double kMaxLength = 1000000;
constexpr std::size_t kMaxPutIndex = 65535;
constexpr double kPi = 3.14159265358979323846;
// The dictionaries every lookup may pass without a cost of its own (systemdict,
// globaldict, userdict and one the program began): their probes come with the
// token that looks the name up.
constexpr std::size_t kFreeProbes = 4;
// Keys up to this long hash and compare within one unit of work.
constexpr std::size_t kShortKey = 64;
// The page when the file gives no box: a letter page, as PostScript devices
// start with.
constexpr Box kLetterPage{0, 0, 612, 792};

struct PsGState : PaintState {
  Matrix ctm;
  bool has_cur = false;
  Pt cur;  // device space
  Pt start;
  bool even_odd = false;
  PsValue space = PsValue::literal("DeviceGray");
  // The clip in device space, as the path it was made of; none: the page.
  std::shared_ptr<const std::vector<PathElem>> clip;
};

// A state gsave (or save) put away: the graphics state with its current path,
// whose elements stay counted in the budget while they are kept.
struct PsSaved {
  PsGState gs;
  std::vector<PathElem> path;
};

inline std::optional<Matrix> invert(const Matrix& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  return Matrix{m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
                (m.b * m.e - m.a * m.f) / det};
}

inline double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
inline model::Color rgb(double r, double g, double b) { return rgb_color(r, g, b); }
inline model::Color cmyk(double c, double m, double y, double k) { return cmyk_color(c, m, y, k); }
inline model::Color hsb(double h, double s, double v) {
  h = clamp01(h), s = clamp01(s), v = clamp01(v);
  const double x = h * 6;
  const int sector = std::min(5, static_cast<int>(std::floor(x)));
  const double f = x - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return rgb(v, t, p);
    case 1: return rgb(q, v, p);
    case 2: return rgb(p, v, t);
    case 3: return rgb(p, q, v);
    case 4: return rgb(t, p, v);
    default: return rgb(v, p, q);
  }
}

inline std::string key_of(const PsValue& v) {
  if (v.kind == PsValue::Name) return v.name;
  if (v.kind == PsValue::String) return *v.str;
  if (v.number()) {
    // A number is named by its bits: equal numbers give equal keys, as the
    // shortest exact text did, without spelling out a huge number digit by
    // digit on every lookup. The two NaNs keep one key each, as before.
    double n = v.num;
    if (std::isnan(n)) n = std::copysign(std::numeric_limits<double>::quiet_NaN(), n);
    std::string key(1 + sizeof n, '\x01');
    std::memcpy(key.data() + 1, &n, sizeof n);
    return key;
  }
  return "\x02" + std::to_string(v.kind);
}

}  // namespace ps_limits
using namespace ps_limits;

class PsInterp {
 public:
  PsInterp(bool ai, PsHeap& heap, long max_tokens, std::optional<Box> page = std::nullopt)
      : heap_(heap), budget_(heap.budget()), ai_(ai), max_tokens_(max_tokens), page_(page.value_or(kLetterPage)) {
    systemdict_ = heap_.dict().dict;
    for (const auto& [name, op] : builtins()) {
      PsValue v;
      v.kind = PsValue::Operator;
      v.num = static_cast<double>(ops_.size());
      ops_.push_back(op);
      heap_.define(*systemdict_, name, v);
    }
    push_dict(systemdict_);
    push_dict(heap_.dict().dict);
    push_dict(heap_.dict().dict);
  }
  ~PsInterp() {
    while (!dstack_.empty()) pop_dict();
  }
  PsInterp(const PsInterp&) = delete;
  PsInterp& operator=(const PsInterp&) = delete;

  void run(const PsArray& program) {
    exec_array(program);
    if (compound_) end_compound();
  }

  PsRun result() { return PsRun{std::move(painted_), tokens_}; }

  // Operand access: missing or non-numeric operands count 0.
  double num() {
    if (os_.empty()) return 0;
    PsValue v = std::move(os_.back());
    os_.pop_back();
    return v.number() || v.kind == PsValue::Bool ? v.num : 0.0;
  }
  PsValue pop() {
    if (os_.empty()) return {};
    PsValue v = std::move(os_.back());
    os_.pop_back();
    return v;
  }
  void push(PsValue v) {
    // A name is held by value: a long one costs its copy each time it moves.
    if (v.kind == PsValue::Name && v.name.size() > kShortKey) work_bytes(v.name.size());
    if (os_.size() >= kMaxOperands) {
      work(kDropOperands);
      os_.erase(os_.begin(), os_.begin() + kDropOperands);
    }
    os_.push_back(std::move(v));
  }
  void push_num(double v) {
    push(std::fabs(v) < 2147483647.0 && v == std::floor(v) ? PsValue::integer(v) : PsValue::real(v));
  }
  void push_real(double v) { push(PsValue::real(v)); }
  void pop_n(int n) {
    for (int i = 0; i < n; ++i) pop();
  }
  // The top n numbers in order (first pushed first).
  template <int N>
  std::array<double, N> nums() {
    std::array<double, N> v{};
    for (int i = N - 1; i >= 0; --i) v[static_cast<std::size_t>(i)] = num();
    return v;
  }
  bool halted() const { return halt_; }

  // ---- execution ----
  // Counts one executed token or loop round; false once the program must
  // stop (the token cap, or the budget spent).
  bool tick() {
    if (halt_) return false;
    if (++tokens_ > max_tokens_) budget_.partial = true;
    else if (budget_.step() && !budget_.spent) return true;
    halt_ = true;
    return false;
  }
  // Work that is no token: values moved or copied (one unit each) by an
  // operator whose cost grows with its operands.
  void work(std::size_t units) {
    if (!budget_.step(units)) halt_ = true;
  }
  void work_bytes(std::size_t bytes) { work(bytes / kBytesPerStep); }
  void exec_array(const PsArray& a) {
    // By index: the program may grow the procedure it runs.
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (halt_ || exit_ || stop_ || !tick()) return;
      const PsValue& v = a[i];
      if (v.kind == PsValue::Name && v.exec) exec_name(v);
      else if (v.kind == PsValue::Operator) call(v);  // put there by //name
      else if (v.immediate) push_immediate(v);
      else push(v);
    }
  }
  // //name is its value at the time the program reaches it, as when a
  // PostScript scanner reads it; so are those inside a procedure read there.
  void push_immediate(const PsValue& v) {
    if (v.kind == PsValue::Name) {
      if (const PsValue* found = lookup(v.name)) push(*found);
      return;
    }
    push(resolved(v));
  }
  // A copy of the procedure made by the heap, so it counts as any array does.
  PsValue resolved(const PsValue& proc) {
    work(proc.arr->size());
    if (halt_) return proc;
    std::vector<PsValue> items;
    items.reserve(proc.arr->size());
    for (const PsValue& item : *proc.arr) {
      if (item.kind == PsValue::Name && item.name.size() > kShortKey) work_bytes(item.name.size());
      if (!item.immediate) items.push_back(item);
      else if (item.kind == PsValue::Proc) items.push_back(resolved(item));
      else if (const PsValue* found = lookup(item.name)) items.push_back(*found);
    }
    return heap_.array_of(std::move(items), PsValue::Proc);
  }
  void call(const PsValue& v) {
    if (v.kind == PsValue::Proc) {
      const auto keep = v.arr;  // the procedure may redefine itself
      run_proc(*keep);
    } else if (v.kind == PsValue::Operator) {
      ops_[static_cast<std::size_t>(v.num)](*this);
    } else if (v.kind == PsValue::Name && v.exec) {
      exec_name(v);
    } else {
      push(v);
    }
  }
  void run_proc(const PsArray& proc) {
    if (depth_ >= kMaxCallDepth) return;
    ++depth_;
    exec_array(proc);
    --depth_;
  }
  // The Illustrator operator of a name, looked up once for each program name.
  PsOp ai_op_of(const std::string& name, std::uint32_t atom) {
    if (atom == 0) return ai_op(name);
    if (atom >= ai_ops_.size()) ai_ops_.resize(std::max<std::size_t>(atom + 1, heap_.atoms() + 1), {nullptr, false});
    auto& [op, known] = ai_ops_[atom];
    if (!known) op = ai_op(name), known = true;
    return op;
  }
  // The program's own definitions come first. In an Illustrator file its
  // operators stand in for the procedures its procedure set defines under
  // their names, but a plain value the program binds to such a name stays
  // the program's.
  void exec_name(const PsValue& v) { exec_name(v.name, v.atom); }
  void exec_name(const std::string& name, std::uint32_t atom = 0) {
    const PsValue* found = atom != 0 ? lookup_atom(name, atom) : lookup(name);
    if (halt_) return;
    if (found) {
      if (found->kind == PsValue::Proc) {
        if (ai_)
          if (const PsOp op = ai_op_of(name, atom)) return op(*this);
        const auto keep = found->arr;  // the procedure may redefine itself
        return run_proc(*keep);
      }
      if (found->kind == PsValue::Operator) return ops_[static_cast<std::size_t>(found->num)](*this);
      return push(*found);
    }
    // Two more tables hash the name.
    if (name.size() > kShortKey) work_bytes(2 * name.size());
    if (ai_)
      if (const PsOp op = ai_op_of(name, atom)) return op(*this);
    if (const auto b = builtin_index().find(name); b != builtin_index().end()) return ops_[b->second](*this);
    if (!ai_)
      if (const PsOp op = ai_op_of(name, atom)) op(*this);
  }
  // Runs a procedure inside a loop; false when the loop must end. Each round
  // counts as a token, so a loop whose body does nothing still ends.
  bool body(const PsValue& proc) {
    if (!tick()) return false;
    call(proc);
    if (exit_) {
      exit_ = false;
      return false;
    }
    return !(halt_ || stop_);
  }

  // ---- budget ----
  bool take(std::size_t units) { return budget_.take(units); }
  PsHeap& heap() { return heap_; }
  // A name made while running (cvn, dictionary keys pushed by forall): a long
  // one is counted for the rest of the import.
  PsValue name_value(std::string n) {
    if (n.size() > 15) budget_.charge(n.size());
    if (n.size() > kShortKey) work_bytes(n.size());
    return PsValue::literal(std::move(n));
  }

  // ---- dictionaries ----
  std::shared_ptr<PsDict> top_dict() { return dstack_.back(); }
  // A value as a dictionary key, counted as the copy and the hashing of a
  // long one.
  std::string key(const PsValue& v) {
    std::string k = key_of(v);
    if (k.size() > kShortKey) work_bytes(2 * k.size());
    return k;
  }
  // The dictionary-stack index of the topmost dictionary holding `key`, or
  // none. Each dictionary passed counts (past the first few), and so does
  // hashing a long key once for each; the search ends when the budget does.
  std::optional<std::size_t> find_dict(const std::string& key) {
    std::size_t at = 0, units = 0;
    if (!find_value(key, at, units)) return std::nullopt;
    return at;
  }
  // The value `key` names through the dictionary stack, and where it was
  // found; `units` adds up the work the search counted.
  const PsValue* find_value(const std::string& key, std::size_t& at, std::size_t& units) {
    const auto count = [&](std::size_t n) {
      units += n;
      work(n);
      return !halt_;
    };
    // A long key costs its length to hash once and again in each table read.
    const std::size_t per_probe = key.size() > kShortKey ? key.size() / kBytesPerStep : 0;
    if (per_probe > 0 && !count(per_probe)) return nullptr;
    const unsigned bit = PsDict::bit_of(key);
    std::size_t probes = 0;
    for (std::size_t i = dstack_.size(); i-- > 0;) {
      PsDict& d = *dstack_[i];
      const bool read = d.may_hold(bit);
      const std::size_t n = (++probes > kFreeProbes ? 1 : 0) + (read ? per_probe : 0);
      if (n > 0 && !count(n)) return nullptr;
      if (!read) continue;
      if (const auto f = d.find(key); f != d.end()) {
        at = i;
        return &f->second;
      }
    }
    return nullptr;
  }
  const PsValue* lookup(const std::string& key) {
    std::size_t at = 0, units = 0;
    return find_value(key, at, units);
  }
  // As lookup, for a name of the program: what its last search found, while
  // nothing that search passed has changed, is counted as that search was
  // and not made again.
  const PsValue* lookup_atom(const std::string& key, std::uint32_t atom) {
    if (atom >= found_.size()) found_.resize(std::max<std::size_t>(atom + 1, heap_.atoms() + 1));
    Found& f = found_[atom];
    if (f.epoch == heap_.epoch()) {
      if (f.units > 0) work(f.units);
      return halt_ ? nullptr : f.value;
    }
    std::size_t at = 0, units = 0;
    const PsValue* value = find_value(key, at, units);
    if (!halt_) f = {heap_.epoch(), value, units};
    return value;
  }
  void push_dict(std::shared_ptr<PsDict> d) {
    heap_.stacked(*d);
    dstack_.push_back(std::move(d));
  }
  void pop_dict() {
    heap_.unstacked(*dstack_.back());
    dstack_.pop_back();
  }

  // ---- path ----
  void move_dev(Pt p) {
    gs_.cur = gs_.start = p;
    gs_.has_cur = true;
    add({PathElem::Move, p, {}, {}});
  }
  void line_dev(Pt p) {
    if (!gs_.has_cur) return move_dev(p);
    gs_.cur = p;
    add({PathElem::Line, p, {}, {}});
  }
  void curve_dev(Pt a, Pt b, Pt c) {
    if (!gs_.has_cur) move_dev(a);
    gs_.cur = c;
    add({PathElem::Curve, a, b, c});
  }
  void close() {
    if (path_.empty() || path_.back().kind == PathElem::Close) return;
    add({PathElem::Close, {}, {}, {}});
    gs_.cur = gs_.start;
  }
  void add(PathElem e) {
    if (!take(sizeof(PathElem))) return;
    path_.push_back(e);
  }
  void newpath() {
    clear_path();
    gs_.has_cur = false;
  }
  // ---- saved states ----
  void gsave() {
    if (saved_.size() >= kMaxSaved) return;
    if (!take(path_.size() * sizeof(PathElem))) return;
    work(path_.size());
    saved_.push_back({gs_, path_});
  }
  void grestore() {
    if (saved_.empty()) return;
    clear_path();
    gs_ = std::move(saved_.back().gs);
    path_ = std::move(saved_.back().path);  // counted since its gsave
    saved_.pop_back();
  }
  // Forgets saved states down to `depth`, their paths given back.
  void drop_saved(std::size_t depth) {
    while (saved_.size() > depth) {
      budget_.give(saved_.back().path.size() * sizeof(PathElem));
      saved_.pop_back();
    }
  }
  // ---- clipping: kept as a path, so clippath can give it back ----
  void set_clip(std::vector<PathElem> clip) {
    const std::size_t bytes = clip.size() * sizeof(PathElem);
    if (!take(bytes)) return;
    work(clip.size());
    ImportBudget* budget = &budget_;
    gs_.clip = std::shared_ptr<const std::vector<PathElem>>(
        new std::vector<PathElem>(std::move(clip)), [budget, bytes](const std::vector<PathElem>* c) {
          budget->give(bytes);
          delete c;
        });
  }
  // The clip replaces the current path; the page's box when nothing clips.
  void clippath() {
    newpath();
    if (!gs_.clip) {
      move_dev({page_.x0, page_.y0});
      line_dev({page_.x1, page_.y0});
      line_dev({page_.x1, page_.y1});
      line_dev({page_.x0, page_.y1});
      close();
      return;
    }
    const auto clip = gs_.clip;
    work(clip->size());
    for (const PathElem& e : *clip) {
      if (e.kind == PathElem::Move) move_dev(e.a);
      else if (e.kind == PathElem::Line) line_dev(e.a);
      else if (e.kind == PathElem::Curve) curve_dev(e.a, e.b, e.c);
      else close();
    }
  }
  void clear_path() {
    budget_.give(path_.size() * sizeof(PathElem));
    path_.clear();
  }
  Pt user(double x, double y) const { return gs_.ctm.apply(x, y); }
  Pt user_delta(double dx, double dy) const {
    return {gs_.ctm.a * dx + gs_.ctm.c * dy, gs_.ctm.b * dx + gs_.ctm.d * dy};
  }
  Pt current_user() const {
    auto inv = invert(gs_.ctm);
    return inv ? inv->apply(gs_.cur.x, gs_.cur.y) : Pt{};
  }

  void arc(double x, double y, double r, double a1, double a2, bool ccw) {
    if (!std::isfinite(r) || r < 0 || !std::isfinite(a1) || !std::isfinite(a2)) return;
    // Angles past any whole number of degrees are taken within one turn, so
    // their difference and the start's radians stay finite.
    if (std::fabs(a1) > 1e9 || std::fabs(a2) > 1e9) {
      a1 = std::fmod(a1, 360.0);
      a2 = std::fmod(a2, 360.0);
    }
    double sweep = a2 - a1;
    if (ccw) {
      if (sweep < 0) sweep = std::fmod(sweep, 360.0) + 360;
      sweep = std::min(sweep, 360.0);
    } else {
      if (sweep > 0) sweep = std::fmod(sweep, 360.0) - 360;
      sweep = std::max(sweep, -360.0);
      if (sweep == -360 && a2 - a1 > 0 && std::fmod(a2 - a1, 360.0) == 0) sweep = 0;
    }
    if (ccw && sweep == 360 && a2 - a1 < 0 && std::fmod(a1 - a2, 360.0) == 0) sweep = 0;
    const double t0 = a1 * kPi / 180;
    const Pt s = user(x + r * std::cos(t0), y + r * std::sin(t0));
    if (gs_.has_cur) line_dev(s);
    else move_dev(s);
    if (!std::isfinite(sweep)) return;
    const int n = std::max(1, static_cast<int>(std::ceil(std::min(std::fabs(sweep), 360.0) / 90 - 1e-9)));
    const double step = sweep / n * kPi / 180;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = t0;
    for (int i = 0; i < n && sweep != 0; ++i) {
      const double u = t + step;
      const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(u), s1 = std::sin(u);
      curve_dev(user(x + r * (c0 - k * s0), y + r * (s0 + k * c0)), user(x + r * (c1 + k * s1), y + r * (s1 - k * c1)),
                user(x + r * c1, y + r * s1));
      t = u;
    }
  }

  // Tangent arc of radius r from the current point's line through (x1, y1)
  // towards (x2, y2); the tangent points, or none.
  std::optional<std::array<double, 4>> arct(double x1, double y1, double x2, double y2, double r) {
    const Pt p0 = current_user();
    if (!gs_.has_cur) move_dev(user(x1, y1));
    const double ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0 || !std::isfinite(r)) {
      line_dev(user(x1, y1));
      return std::array<double, 4>{x1, y1, x1, y1};
    }
    const double cosang = (ax * bx + ay * by) / (la * lb);
    const double ang = std::acos(std::clamp(cosang, -1.0, 1.0));
    if (ang < 1e-9 || std::fabs(ang - kPi) < 1e-9) {
      line_dev(user(x1, y1));
      return std::array<double, 4>{x1, y1, x1, y1};
    }
    const double d = r / std::tan(ang / 2);
    const double t1x = x1 + ax / la * d, t1y = y1 + ay / la * d;
    const double t2x = x1 + bx / lb * d, t2y = y1 + by / lb * d;
    line_dev(user(t1x, t1y));
    // The arc centre lies along the bisector.
    const double bisx = ax / la + bx / lb, bisy = ay / la + by / lb, bl = std::hypot(bisx, bisy);
    const double h = r / std::sin(ang / 2);
    const double cx = x1 + bisx / bl * h, cy = y1 + bisy / bl * h;
    const double s1 = std::atan2(t1y - cy, t1x - cx) * 180 / kPi, s2 = std::atan2(t2y - cy, t2x - cx) * 180 / kPi;
    const double cross = ax * by - ay * bx;
    const bool was = gs_.has_cur;
    (void)was;
    arc(cx, cy, r, s1, s2, cross < 0);
    return std::array<double, 4>{t1x, t1y, t2x, t2y};
  }

  void paint(bool fill, bool stroke, bool even_odd) {
    if (!path_.empty()) {
      PaintedPath p;
      if (fill && gs_.fill) p.fill = gs_.fill;
      p.even_odd = even_odd || gs_.even_odd;
      if (stroke && gs_.stroke) {
        const double scale = std::sqrt(std::fabs(gs_.ctm.a * gs_.ctm.d - gs_.ctm.b * gs_.ctm.c));
        p.stroke = gs_.stroke;
        p.width = gs_.width * scale;
        for (double d : gs_.dash) p.dash.push_back(d * scale);
      }
      p.cap = gs_.cap;
      p.join = gs_.join;
      if (p.fill || p.stroke) {
        if (compound_) {
          compound_paint_ = p;
          compound_elems_.insert(compound_elems_.end(), path_.begin(), path_.end());
          path_.clear();
        } else if (budget_.paint(budget_elements(path_, p.dash.size()))) {
          p.elems = std::move(path_);  // its elements stay counted
          path_.clear();
          painted_.push_back(std::move(p));
        }
      }
    }
    clear_path();
    gs_.has_cur = false;
  }
  void begin_compound() {
    if (compound_) return;
    compound_ = true;
    compound_elems_.clear();
    compound_paint_.reset();
  }
  void end_compound() {
    if (!compound_) return;
    compound_ = false;
    if (compound_paint_ && !compound_elems_.empty() &&
        budget_.paint(budget_elements(compound_elems_, compound_paint_->dash.size()))) {
      PaintedPath p = *compound_paint_;
      p.elems = std::move(compound_elems_);
      painted_.push_back(std::move(p));
    }
    compound_elems_.clear();
  }
  void rect(bool fill) {
    if (!os_.empty() && !os_.back().number()) {
      pop();
      return;
    }
    const auto [x, y, w, h] = nums<4>();
    auto keep = std::move(path_);
    const PsGState saved = gs_;
    path_.clear();
    move_dev(user(x, y));
    line_dev(user(x + w, y));
    line_dev(user(x + w, y + h));
    line_dev(user(x, y + h));
    close();
    paint(fill, !fill, false);
    gs_ = saved;
    path_ = std::move(keep);
  }

  // ---- colour ----
  void set_both(std::optional<model::Color> c) {
    if (!c) return;
    gs_.fill = c;
    gs_.stroke = c;
  }
  void set_fill(model::Color c) { gs_.fill = c; }
  void set_stroke(model::Color c) { gs_.stroke = c; }
  void device(const char* family, std::optional<model::Color> c) {
    gs_.space = PsValue::literal(family);
    set_both(c);
  }
  PsValue resolve_space(const PsValue& v, int depth) {
    if (depth > kMaxSpaceDepth) return PsValue::literal("DeviceGray");
    if (v.kind == PsValue::Name) {
      if (family_known(v.name)) return v;
      if (const PsValue* d = lookup(v.name); d && (d->kind == PsValue::Array || d->kind == PsValue::Proc)) return *d;
      return PsValue::literal("DeviceGray");
    }
    if ((v.kind == PsValue::Array || v.kind == PsValue::Proc) && !v.arr->empty()) return v;
    return PsValue::literal("DeviceGray");
  }
  static bool family_known(const std::string& n) {
    static const char* kNames[] = {"DeviceGray", "CalGray", "CIEBasedA", "DeviceRGB", "CalRGB", "ICCBased",
                                   "CIEBasedABC", "CIEBasedDEF", "Lab", "DeviceCMYK", "CIEBasedDEFG",
                                   "Indexed", "Separation", "DeviceN", "Pattern"};
    for (const char* k : kNames)
      if (n == k) return true;
    return false;
  }
  std::string family_of(const PsValue& space) {
    if (space.kind == PsValue::Name) return space.name;
    if ((space.kind == PsValue::Array || space.kind == PsValue::Proc) && !space.arr->empty() &&
        (*space.arr)[0].kind == PsValue::Name)
      return (*space.arr)[0].name;
    return "DeviceGray";
  }
  PsValue space_part(const PsValue& space, std::size_t i, int depth) {
    if ((space.kind != PsValue::Array && space.kind != PsValue::Proc) || i >= space.arr->size()) return {};
    return i == 1 || i == 2 ? resolve_space((*space.arr)[i], depth) : (*space.arr)[i];
  }
  int components(const PsValue& space, int depth = 0) {
    if (depth > kMaxSpaceDepth) return 1;
    const std::string f = family_of(space);
    if (f == "DeviceRGB" || f == "CalRGB" || f == "ICCBased" || f == "CIEBasedABC" || f == "CIEBasedDEF" || f == "Lab")
      return 3;
    if (f == "DeviceCMYK" || f == "CIEBasedDEFG") return 4;
    if (f == "Pattern") return 0;
    if (f == "DeviceN" && space.arr && space.arr->size() > 1 &&
        ((*space.arr)[1].kind == PsValue::Array || (*space.arr)[1].kind == PsValue::Proc))
      return static_cast<int>((*space.arr)[1].arr->size());
    return 1;
  }
  std::optional<model::Color> to_color(const PsValue& space, const std::vector<double>& c, int depth = 0) {
    if (depth > kMaxSpaceDepth) return rgb(c.empty() ? 0 : c[0], c.empty() ? 0 : c[0], c.empty() ? 0 : c[0]);
    const auto at = [&](std::size_t i) { return i < c.size() ? c[i] : 0.0; };
    const std::string f = family_known(family_of(space)) ? family_of(space) : "DeviceGray";
    const int n = components(space, depth);
    if (f == "Pattern") return std::nullopt;
    if (f == "Indexed") {
      const PsValue base = space_part(space, 1, depth + 1);
      const PsValue lookup = space_part(space, 3, depth + 1);
      const std::string bytes = lookup.kind == PsValue::String ? *lookup.str : std::string();
      double index = at(0);
      if (!std::isfinite(index) || index < 0) index = 0;
      const int bn = components(base, depth + 1);
      const double start = std::floor(index + 0.5) * bn;
      std::vector<double> comps;
      for (int i = 0; i < bn; ++i) {
        const double p = start + i;
        comps.push_back(p < static_cast<double>(bytes.size()) ? static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(p)]) / 255.0 : 0.0);
      }
      return to_color(base, comps, depth + 1);
    }
    if (f == "Separation" || f == "DeviceN") {
      const PsValue alt = space_part(space, 2, depth + 1);
      const PsValue proc = space_part(space, 3, depth + 1);
      const int an = components(alt, depth + 1);
      std::vector<PsValue> saved = std::move(os_);
      os_.clear();
      work(saved.size());
      for (double v : c) push_real(v);
      const bool was_halted = halt_;
      call(proc);
      const bool finished = !halt_ && !stop_;
      stop_ = false;
      exit_ = false;
      halt_ = was_halted || halt_;
      std::vector<double> out(static_cast<std::size_t>(an), 0.0);
      for (int i = an - 1; i >= 0; --i) out[static_cast<std::size_t>(i)] = num();
      os_ = std::move(saved);
      if (!finished) return std::nullopt;
      return to_color(alt, out, depth + 1);
    }
    if (n == 1) return rgb(at(0), at(0), at(0));
    if (n == 3) return rgb(at(0), at(1), at(2));
    return cmyk(at(0), at(1), at(2), at(3));
  }
  void set_colorspace() {
    const PsValue space = resolve_space(pop(), 0);
    gs_.space = space;
    const std::string f = family_of(space);
    if (f == "Pattern") return;
    const int n = components(space);
    std::vector<double> init(static_cast<std::size_t>(n), f == "Separation" || f == "DeviceN" ? 1.0 : 0.0);
    if (n == 4 && f != "DeviceN") init = {0, 0, 0, 1};
    set_both(to_color(space, init));
  }
  void set_color() {
    const int n = components(gs_.space);
    std::vector<double> c(static_cast<std::size_t>(n), 0.0);
    for (int i = n - 1; i >= 0; --i) c[static_cast<std::size_t>(i)] = num();
    set_both(to_color(gs_.space, c));
  }
  // Illustrator's custom colours: components, the name, the tint; for the
  // stroke (upper case) or the fill.
  void custom(bool rgb_kind, bool stroke) {
    const auto set = [&](model::Color c) { stroke ? set_stroke(c) : set_fill(c); };
    double type = 0;
    if (rgb_kind) type = num();
    const double t = num();
    pop();  // name
    if (rgb_kind && type == 1) {
      const auto [r, g, b] = nums<3>();
      const auto lift = [&](double v) { return 1 - (1 - t) * (1 - clamp01(v)); };
      set(rgb(lift(r), lift(g), lift(b)));
      return;
    }
    const auto [c, m, y, k] = nums<4>();
    const double s = 1 - t;
    set(cmyk(c * s, m * s, y * s, k * s));
  }

  // ---- state shared with the operator table ----
  std::vector<PsValue> os_;
  std::vector<std::shared_ptr<PsDict>> dstack_;
  std::shared_ptr<PsDict> systemdict_;
  PsGState gs_;
  std::vector<PsSaved> saved_;
  std::vector<PathElem> path_;
  bool exit_ = false, stop_ = false, halt_ = false;

 private:
  static const std::vector<std::pair<const char*, PsOp>>& builtins();
  static const std::unordered_map<std::string, std::size_t>& builtin_index();
  static PsOp ai_op(const std::string& name);

  PsHeap& heap_;
  ImportBudget& budget_;
  bool ai_;
  long max_tokens_;
  Box page_;
  long tokens_ = 0;
  int depth_ = 0;
  std::vector<PsOp> ops_;
  std::vector<PaintedPath> painted_;
  bool compound_ = false;
  std::vector<PathElem> compound_elems_;
  std::optional<PaintedPath> compound_paint_;
  // What each program name last looked up to, by its heap number; valid
  // while the heap's epoch is the one kept.
  struct Found {
    std::uint64_t epoch = 0;
    const PsValue* value = nullptr;
    std::size_t units = 0;
  };
  std::vector<Found> found_;
  std::vector<std::pair<PsOp, bool>> ai_ops_;
};

}  // namespace imports
