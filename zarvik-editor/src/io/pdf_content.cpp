/*
 * Runs a page's content streams operator by operator and collects the painted paths, already
 * transformed by the page matrix. interpret_page decodes the streams in turn and feeds them to run
 * with one Frame, so graphics state, operands and an unfinished path carry over from stream to
 * stream. run gathers operands until an operator arrives, acts on it and clears them. A form drawn
 * by Do gets its own Frame and recurses into run, while the marked-content stack, operator count
 * and budget are shared by all levels. Budget taken for dropped paths and finished streams is
 * given back; painted path elements stay counted.
 */
#include "pdf_content.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pdf_color.h"
#include "pdf_filters.h"

namespace imports {

// One switched-off group is enough to hide the content. References are compared before being
// resolved, because off holds reference numbers and not the groups themselves.
bool hidden_content(const PdfFile& file, const std::set<std::uint32_t>& off, const PdfValue& oc) {
  if (oc.kind == PdfValue::Ref && off.count(oc.ref())) return true;
  const PdfDict* d = file.dict(oc);
  if (!d) return false;
  const PdfValue* groups = d->find("OCGs");
  if (!groups) return false;
  // The reference may name a single group or lead to an array of them, so it is first looked up in
  // off and only then resolved.
  if (groups->kind == PdfValue::Ref) {
    if (off.count(groups->ref())) return true;
    const PdfValue& g = file.resolve(*groups);
    if (g.kind != PdfValue::Array) return false;
    groups = &g;
  }
  if (groups->kind == PdfValue::Array)
    for (const auto& g : *groups->array)
      if (g.kind == PdfValue::Ref && off.count(g.ref())) return true;
  return false;
}

namespace {

// Operands beyond this are read but not kept, which bounds what a stream without operators can
// pile up.
constexpr std::size_t kMaxOperands = 64;

// A page's background marked as an artifact (our PDF export marks its own
// so): what it paints is no artwork.
bool background_artifact(const PdfFile& file, const PdfValue& props) {
  const PdfDict* d = file.dict(props);
  const PdfValue* type = d ? file.get(*d, "Type") : nullptr;
  return type && type->is_name("Background");
}
constexpr std::size_t kMaxSaved = 256;
// Deeper levels are only counted in overflow_, so that their EMC operators still pair up.
constexpr std::size_t kMaxMarked = 1024;
// A form may draw itself, so nesting has to end somewhere. The page is depth 0 and the deepest
// form runs at 15.
constexpr int kMaxFormDepth = 16;
constexpr std::uint64_t kFormSteps = 64;

// What q saves and Q restores, by copying the whole struct. The path under construction lives in
// Frame instead, so it survives both.
struct GState : PaintState {
  // Applied to each point as it is added, so a later cm does not move points already in the path.
  Matrix ctm;
  // sc and SC carry only numbers; these spaces say how to read them.
  PdfValue fill_space, stroke_space;
  double fill_alpha = 1, stroke_alpha = 1;
  // The fill alpha of every enclosing transparency group multiplied: a group
  // is painted as one object through the caller's alpha.
  double group_alpha = 1;
};

PdfValue name_value(const char* n) {
  PdfValue v;
  v.kind = PdfValue::Name;
  v.text = n;
  return v;
}


// What one content stream (a page's, read in pieces, or a form's) carries
// from operator to operator.
struct Frame {
  GState gs;
  // Borrowed. A form without resources of its own uses its caller's.
  const PdfDict* resources = nullptr;
  int depth = 0;
  // Operands still waiting for their operator. They live here and not in run, so they survive the
  // border between two streams.
  std::vector<PdfValue> ops;
  std::vector<GState> saved;
  // Height of the marked-content stack when the frame began. EMC does not pop below it, so a form
  // cannot end a sequence its caller opened.
  std::size_t marked_base = 0;
  std::vector<PathElem> path;
  // Already transformed. start is where the current subpath began, so that h can return there.
  Pt start{}, current{};
};

// Lives for one page and borrows ctx and its file, so both must outlive it. A caller takes a
// frame, feeds it through run, then closes it and clears its path.
class Interpreter {
 public:
  Interpreter(const PdfPageContext& ctx) : ctx_(ctx), file_(*ctx.file) {}

  // To be called right before the frame is run, because marked_base is read from the
  // marked-content stack at this moment.
  Frame frame(GState gs, const PdfDict* resources, int depth) const {
    Frame f;
    f.gs = std::move(gs);
    f.resources = resources;
    f.depth = depth;
    f.marked_base = marked_.size();
    return f;
  }

  // Whether the operator cap or the budget has ended the page.
  bool stopped() const { return ops_done_ >= kMaxOperatorsPerPage || out_of_budget_; }

  // Path elements are counted as they are added: a path that is never
  // painted grows as surely as one that is.
  void add_elem(std::vector<PathElem>& path, const PathElem& e) {
    // On refusal the element is dropped, and the loop in run ends at its next check of stopped().
    if (!ctx_.budget->take(sizeof(PathElem))) {
      out_of_budget_ = true;
      return;
    }
    path.push_back(e);
  }
  // Gives back just what add_elem took. A path that paint has moved out is empty by then, so its
  // elements stay charged.
  void clear_path(std::vector<PathElem>& path) {
    ctx_.budget->give(path.size() * sizeof(PathElem));
    path.clear();
  }

  // Interprets `content` into `f`. With `more` (a further piece of the same
  // content follows), an operand or inline image that reaches the end of
  // `content` is not taken: the answer is where it starts, to be read again
  // with the next piece. Otherwise, or when all was read, npos.
  std::size_t run(Frame& f, std::string_view content, bool more) {
    Lexer lex(content);
    lex.set_max_items(kMaxContentItems);
    std::vector<PdfValue>& ops = f.ops;
    GState& gs = f.gs;
    std::vector<GState>& saved = f.saved;
    std::vector<PathElem>& path = f.path;
    Pt& start = f.start;
    Pt& current = f.current;
    const PdfDict* const resources = f.resources;
    const int depth = f.depth;
    const auto num = [&](std::size_t i) {
      if (i >= ops.size()) return 0.0;
      return ops[i].kind == PdfValue::Number ? ops[i].num : 0.0;
    };
    const auto numeric = [&](std::size_t n) {
      if (ops.size() < n) return false;
      for (std::size_t i = ops.size() - n; i < ops.size(); ++i)
        if (ops[i].kind != PdfValue::Number || !std::isfinite(ops[i].num)) return false;
      return true;
    };
    // Operand i of the last n, aligned to the end: missing ones are 0.
    const auto last = [&](std::size_t n, std::size_t i) {
      // With operands 9 1 2, last(2, 0) computes k = 3 - 2 + 0 = 1 and gives 1, passing over the
      // stray 9. The arithmetic is signed because k drops below 0 when operands are missing.
      const long k = static_cast<long>(ops.size()) - static_cast<long>(n) + static_cast<long>(i);
      return k < 0 ? 0.0 : num(static_cast<std::size_t>(k));
    };
    // Shared by the painting operators. Whether the path is painted, hidden, colourless or over
    // budget, it is empty afterwards, so the next one starts afresh.
    const auto paint = [&](bool fill, bool stroke, bool even_odd, bool close) {
      if (close && !path.empty()) add_elem(path, {PathElem::Close, {}, {}, {}});
      if (!path.empty() && !hidden()) {
        PaintedPath p;
        const bool has_fill = fill && gs.fill.has_value();
        const bool has_stroke = stroke && gs.stroke.has_value();
        if (has_fill || has_stroke) {
          // Points are already transformed, but width and dashes are still in user units, so they
          // are scaled by the root of the matrix's area factor. A matrix stretching by 2 and 8
          // gives 4.
          const double scale = std::sqrt(std::fabs(gs.ctm.a * gs.ctm.d - gs.ctm.b * gs.ctm.c));
          if (has_fill) p.fill = gs.fill;
          p.even_odd = even_odd;
          if (has_stroke) {
            p.stroke = gs.stroke;
            p.width = gs.width * scale;
            for (double d : gs.dash) p.dash.push_back(d * scale);
            p.cap = gs.cap;
            p.join = gs.join;
          }
          // A path has a single opacity, so the fill's is used when both fill and stroke are
          // painted.
          p.opacity = (has_fill ? gs.fill_alpha : gs.stroke_alpha) * gs.group_alpha;
          if (ctx_.budget->paint(budget_elements(path, p.dash.size()))) {
            p.elems = std::move(path);  // its elements stay counted
            path.clear();
            out.push_back(std::move(p));
          } else {
            out_of_budget_ = true;
          }
        }
      }
      clear_path(path);
    };
    const auto set_color = [&](bool fill) {
      PdfValue& space = fill ? gs.fill_space : gs.stroke_space;
      auto& target = fill ? gs.fill : gs.stroke;
      // A trailing name selects a pattern. One that is not in the resources gives mid grey instead
      // of keeping the previous colour.
      if (!ops.empty() && ops.back().kind == PdfValue::Name) {
        const PdfDict* pats = sub_dict(resources, "Pattern");
        const PdfValue* pat = pats ? file_.get(*pats, ops.back().text) : nullptr;
        target = pat ? pattern_color(file_, *pat) : model::Color{128, 128, 128, 255};
        return;
      }
      std::vector<double> comps;
      for (const auto& o : ops) comps.push_back(o.kind == PdfValue::Number ? o.num : 0.0);
      const int n = component_count(file_, space);
      // Keeps the last n operands: in an RGB space 9 1 0 0 becomes 1 0 0.
      if (static_cast<int>(comps.size()) > n) comps.erase(comps.begin(), comps.end() - n);
      // If the conversion fails, the previous colour stays in force.
      if (auto c = to_rgb(file_, space, comps)) target = c;
    };
    const auto set_space = [&](bool fill) {
      if (ops.empty() || ops.back().kind != PdfValue::Name) return;
      PdfValue space = ops.back();
      // These names are taken as they stand; others are looked up in the resources. A name found
      // in neither place is kept, and the conversion below then leaves the target without a
      // colour.
      static const char* kFamilies[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern",
                                        "CalGray", "CalRGB", "Lab", "G", "RGB", "CMYK"};
      bool known = false;
      for (const char* f : kFamilies) known = known || space.text == f;
      if (!known) {
        const PdfDict* spaces = sub_dict(resources, "ColorSpace");
        const PdfValue* named = spaces ? spaces->find(space.text) : nullptr;
        if (named) space = *named;
      }
      (fill ? gs.fill_space : gs.stroke_space) = space;
      auto& target = fill ? gs.fill : gs.stroke;
      // A pattern space has no starting colour, so paint skips this fill or stroke until one is
      // set.
      if (family(file_, space) == "Pattern") {
        target.reset();
        return;
      }
      target = to_rgb(file_, space, initial_components(file_, space));
    };

    while (!stopped()) {
      lex.skip_space();
      // Taken after the white space, so that a restart begins exactly at the token.
      const std::size_t token_start = lex.pos();
      // Reset for each token, so that the later test speaks of this operand alone.
      lex.clear_touched_end();
      Token t = lex.next();
      if (t.kind == Token::End) break;
      // true, false and null arrive as keywords but are operands, not operators.
      if (t.kind != Token::Keyword || t.text == "true" || t.text == "false" || t.text == "null") {
        PdfValue v = lex.value_from(std::move(t), 0);
        // Operands read earlier stay in f.ops and only this one is read again. If a piece ends in
        // "1 0 [3", then 1 and 0 are kept and the position of the bracket is returned.
        if (more && lex.touched_end()) return token_start;
        if (ops.size() < kMaxOperands) ops.push_back(std::move(v));
        continue;
      }
      if (t.text == "BI") {
        // Skipped before it counts, so one carried to the next piece counts once.
        Lexer image = lex;
        if (!skip_inline_image(image) && more) return token_start;
        // For an image that never ends, the copy stands at the end of the content, so the loop
        // finishes on the next token.
        lex = image;
      }
      // The operator that reaches the cap is still carried out; the loop stops before the
      // following one.
      if (++ops_done_ >= kMaxOperatorsPerPage) ctx_.budget->partial = true;
      if (!ctx_.budget->step()) {
        out_of_budget_ = true;
        break;
      }
      const std::string& op = t.text;
      const char c0 = op[0];
      const std::size_t len = op.size();
      if (len == 1) {
        switch (c0) {
          case 'q':
            if (saved.size() < kMaxSaved) saved.push_back(gs);
            break;
          case 'Q':
            // A Q without a matching q leaves the state as it is.
            if (!saved.empty()) { gs = std::move(saved.back()); saved.pop_back(); }
            break;
          case 'w': gs.width = std::fabs(last(1, 0)); break;
          case 'J': gs.cap = cap_of(last(1, 0)); break;
          case 'j': gs.join = join_of(last(1, 0)); break;
          case 'd':
            // Clearing first means that d without an array, or with an empty one, gives a solid
            // line. The dash phase is not kept.
            gs.dash.clear();
            for (const auto& o : ops)
              if (o.kind == PdfValue::Array) {
                gs.dash.clear();
                for (std::size_t i = 0; i < o.array->size() && i < kMaxDashEntries; ++i)
                  gs.dash.push_back((*o.array)[i].kind == PdfValue::Number ? (*o.array)[i].num : 0.0);
              }
            break;
          case 'm':
            current = start = gs.ctm.apply(last(2, 0), last(2, 1));
            add_elem(path, {PathElem::Move, current, {}, {}});
            break;
          case 'l':
            current = gs.ctm.apply(last(2, 0), last(2, 1));
            add_elem(path, {PathElem::Line, current, {}, {}});
            break;
          case 'c': {
            const Pt a = gs.ctm.apply(last(6, 0), last(6, 1)), b = gs.ctm.apply(last(6, 2), last(6, 3));
            current = gs.ctm.apply(last(6, 4), last(6, 5));
            add_elem(path, {PathElem::Curve, a, b, current});
            break;
          }
          case 'v': {
            const Pt b = gs.ctm.apply(last(4, 0), last(4, 1)), end = gs.ctm.apply(last(4, 2), last(4, 3));
            // The current point serves as the first control point, so it has to be used before it
            // moves to the end of the curve.
            add_elem(path, {PathElem::Curve, current, b, end});
            current = end;
            break;
          }
          case 'y': {
            const Pt a = gs.ctm.apply(last(4, 0), last(4, 1));
            current = gs.ctm.apply(last(4, 2), last(4, 3));
            // The end point doubles as the second control point.
            add_elem(path, {PathElem::Curve, a, current, current});
            break;
          }
          case 'h':
            if (!path.empty()) { add_elem(path, {PathElem::Close, {}, {}, {}}); current = start; }
            break;
          case 'S': paint(false, true, false, false); break;
          case 's': paint(false, true, false, true); break;
          case 'f': case 'F': paint(true, false, false, false); break;
          case 'B': paint(true, true, false, false); break;
          case 'b': paint(true, true, false, true); break;
          case 'n': clear_path(path); break;
          // Sets the space along with the colour, so that a later sc or SC reads its numbers as
          // gray.
          case 'g': case 'G': {
            const bool fill = c0 == 'g';
            (fill ? gs.fill_space : gs.stroke_space) = name_value("DeviceGray");
            (fill ? gs.fill : gs.stroke) = to_rgb(file_, name_value("DeviceGray"), {last(1, 0)});
            break;
          }
          case 'k': case 'K': {
            const bool fill = c0 == 'k';
            (fill ? gs.fill_space : gs.stroke_space) = name_value("DeviceCMYK");
            (fill ? gs.fill : gs.stroke) =
                to_rgb(file_, name_value("DeviceCMYK"), {last(4, 0), last(4, 1), last(4, 2), last(4, 3)});
            break;
          }
          default: break;
        }
      } else if (op == "cm") {
        // Missing operands are not read as 0 here: a matrix padded with zeros would collapse
        // everything drawn after it. Without six finite numbers the operator is ignored.
        if (numeric(6)) {
          const std::size_t o = ops.size() - 6;
          const Matrix m{ops[o].num, ops[o + 1].num, ops[o + 2].num, ops[o + 3].num, ops[o + 4].num, ops[o + 5].num};
          // The new matrix acts first and the old one after it. If the old one doubles and m moves
          // by 10, the origin goes to 10 and then to 20.
          gs.ctm = m.then(gs.ctm);
        }
      } else if (op == "re") {
        // The corners are transformed one by one, because under a rotation or skew the result is
        // no longer an upright rectangle. The current point ends at the first corner.
        const double x = last(4, 0), y = last(4, 1), w = last(4, 2), h = last(4, 3);
        current = start = gs.ctm.apply(x, y);
        add_elem(path, {PathElem::Move, current, {}, {}});
        add_elem(path, {PathElem::Line, gs.ctm.apply(x + w, y), {}, {}});
        add_elem(path, {PathElem::Line, gs.ctm.apply(x + w, y + h), {}, {}});
        add_elem(path, {PathElem::Line, gs.ctm.apply(x, y + h), {}, {}});
        add_elem(path, {PathElem::Close, {}, {}, {}});
      } else if (op == "f*") {
        paint(true, false, true, false);
      } else if (op == "B*") {
        paint(true, true, true, false);
      } else if (op == "b*") {
        paint(true, true, true, true);
      } else if (op == "rg" || op == "RG") {
        const bool fill = op == "rg";
        (fill ? gs.fill_space : gs.stroke_space) = name_value("DeviceRGB");
        (fill ? gs.fill : gs.stroke) = to_rgb(file_, name_value("DeviceRGB"), {last(3, 0), last(3, 1), last(3, 2)});
      } else if (op == "cs" || op == "CS") {
        set_space(op == "cs");
      } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
        set_color(op[0] == 's');
      } else if (op == "gs") {
        if (!ops.empty() && ops.back().kind == PdfValue::Name) ext_gstate(resources, ops.back().text, gs);
      } else if (op == "Do") {
        if (!ops.empty() && ops.back().kind == PdfValue::Name && !hidden())
          form(resources, ops.back().text, gs, depth);
      } else if (op == "BMC") {
        // BMC cannot hide anything, but it is pushed so that its EMC does not close an outer
        // sequence.
        push_marked(false);
      } else if (op == "BDC") {
        bool hide = false;
        // The tag is the second-last operand and the properties are the last, given either
        // directly or as a name in the Properties resources.
        if (ops.size() >= 2 && (ops[ops.size() - 2].is_name("OC") || ops[ops.size() - 2].is_name("Artifact"))) {
          const PdfValue* v = &ops.back();
          if (v->kind == PdfValue::Name) {
            const PdfDict* props = sub_dict(resources, "Properties");
            // The entry is passed on unresolved, because hidden_content compares the reference
            // itself.
            v = props ? props->find(v->text) : nullptr;
          }
          if (!v) hide = false;
          else if (ops[ops.size() - 2].is_name("OC")) hide = hidden_content(file_, *ctx_.hidden_groups, *v);
          else hide = background_artifact(file_, *v);
        }
        push_marked(hide);
      } else if (op == "EMC") {
        // Levels that did not fit on the stack are the innermost ones, so they are closed first.
        if (overflow_ > 0) --overflow_;
        else if (marked_.size() > f.marked_base) pop_marked();
      }
      // Also done after unknown operators, so that their operands do not leak into the next one.
      ops.clear();
    }
    return std::string_view::npos;
  }

  // Ends the marked content `f` left open.
  void close(const Frame& f) {
    while (marked_.size() > f.marked_base) pop_marked();
  }

  // In painting order; interpret_page moves it out at the end.
  std::vector<PaintedPath> out;

 private:
  bool hidden() const { return hidden_count_ > 0; }
  // The stack must not be empty. The stored flag says whether this level was included in
  // hidden_count_.
  void pop_marked() {
    if (marked_.back()) --hidden_count_;
    marked_.pop_back();
  }
  void push_marked(bool hide) {
    if (marked_.size() >= kMaxMarked) {
      ++overflow_;
      return;
    }
    marked_.push_back(hide);
    if (hide) ++hidden_count_;
  }

  const PdfDict* sub_dict(const PdfDict* resources, std::string_view key) const {
    if (!resources) return nullptr;
    const PdfValue* v = file_.get(*resources, key);
    return v ? file_.dict(*v) : nullptr;
  }

  // Changes only what the named dictionary sets; other parts of gs keep their values.
  void ext_gstate(const PdfDict* resources, const std::string& name, GState& gs) {
    const PdfDict* all = sub_dict(resources, "ExtGState");
    const PdfValue* v = all ? all->find(name) : nullptr;
    const PdfDict* d = v ? file_.dict(*v) : nullptr;
    if (!d) return;
    const auto alpha = [&](const char* key, double& target) {
      if (const PdfValue* a = file_.get(*d, key); a && a->kind == PdfValue::Number)
        target = std::isfinite(a->num) ? std::clamp(a->num, 0.0, 1.0) : 0.0;
    };
    alpha("CA", gs.stroke_alpha);
    alpha("ca", gs.fill_alpha);
    double n = 0;
    if (file_.number(d->find("LW"), n)) gs.width = std::fabs(n);
    if (file_.number(d->find("LC"), n)) gs.cap = cap_of(n);
    if (file_.number(d->find("LJ"), n)) gs.join = join_of(n);
  }

  // The caller's state is copied, so what the form changes ends with it.
  void form(const PdfDict* resources, const std::string& name, const GState& gs, int depth) {
    if (depth + 1 >= kMaxFormDepth) return;
    const PdfDict* all = sub_dict(resources, "XObject");
    const PdfValue* ref = all ? all->find(name) : nullptr;
    if (!ref) return;
    const PdfValue& x = file_.resolve(*ref);
    if (x.kind != PdfValue::Stream) return;
    const PdfValue* subtype = file_.get(*x.dict, "Subtype");
    if (!subtype || !subtype->is_name("Form")) return;
    if (const PdfValue* oc = x.dict->find("OC"); oc && hidden_content(file_, *ctx_.hidden_groups, *oc)) return;
    auto data = decode_stream(file_, x, *ctx_.budget);
    if (!data.ok()) return;
    // Every copy of a form is read afresh: its bytes and its setting up count
    // as work, so a form that draws itself several times a level still ends.
    if (!ctx_.budget->scanned(data->size()) || !ctx_.budget->step(kFormSteps)) {
      out_of_budget_ = true;
      // decode_stream charged these bytes to the page's budget, so they are returned on this way
      // out as well as at the end.
      ctx_.budget->give(data->size());
      return;
    }
    GState inner = gs;
    // A transparency group starts with opaque alpha inside (cairo writes a
    // whole object's opacity this way) and is painted through the caller's.
    if (const PdfValue* g = file_.get(*x.dict, "Group"); const PdfDict* group = g ? file_.dict(*g) : nullptr) {
      if (const PdfValue* kind = file_.get(*group, "S"); kind && kind->is_name("Transparency")) {
        // A group drawn with fill alpha 0.5 inside another at 0.5 gets 0.25, while alphas set
        // within it start again from 1.
        inner.group_alpha = gs.group_alpha * gs.fill_alpha;
        inner.fill_alpha = inner.stroke_alpha = 1;
      }
    }
    if (const PdfValue* m = file_.get(*x.dict, "Matrix"); m && m->kind == PdfValue::Array && m->array->size() >= 6) {
      double v[6];
      bool ok = true;
      for (int i = 0; i < 6; ++i) ok = ok && file_.number(&(*m->array)[i], v[i]);
      // Used only when all six entries are numbers, since v is partly unset otherwise. The form's
      // matrix acts first and the caller's after it.
      if (ok) inner.ctm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}.then(gs.ctm);
    }
    const PdfValue* res = file_.get(*x.dict, "Resources");
    const PdfDict* inner_res = res ? file_.dict(*res) : nullptr;
    Frame f = frame(std::move(inner), inner_res ? inner_res : resources, depth + 1);
    // A form is a single stream with nothing to follow, so an operand touching its end is taken as
    // complete.
    run(f, *data, false);
    // A hidden sequence left open by the form would otherwise go on hiding what the caller paints
    // next.
    close(f);
    clear_path(f.path);
    ctx_.budget->give(data->size());
  }

  // False when the content ends before the image does.
  static bool skip_inline_image(Lexer& lex) {
    for (;;) {
      const Token t = lex.next();
      if (t.kind == Token::End) return false;
      if (t.kind == Token::Keyword && t.text == "ID") break;
    }
    const std::string_view s = lex.source();
    // One white-space character separates ID from the image bytes.
    std::size_t p = lex.pos() + 1;
    for (;;) {
      p = s.find("EI", p);
      if (p == std::string_view::npos) {
        lex.seek(s.size());
        return false;
      }
      // The letters EI can occur by chance within image bytes, so they count only after white
      // space and before white space or the end of the content.
      if (p > 0 && is_space(s[p - 1]) && (p + 2 == s.size() || is_space(s[p + 2]))) {
        lex.seek(p + 2);
        return true;
      }
      p += 2;
    }
  }

  const PdfPageContext& ctx_;
  const PdfFile& file_;
  // Counts across the page and its forms, so splitting work into forms does not get round the cap.
  long ops_done_ = 0;
  // Set when painting no longer fits the budget; content decoded before the
  // budget ran out is still interpreted.
  bool out_of_budget_ = false;
  // One entry per open marked-content sequence, telling whether it hides its content.
  std::vector<bool> marked_;
  long overflow_ = 0;
  // Number of hiding entries in marked_. Being a count and not a flag, it keeps content hidden
  // when a visible sequence is nested in a hidden one.
  int hidden_count_ = 0;
};

}  // namespace

std::vector<PaintedPath> interpret_page(const PdfPageContext& ctx, const std::vector<const PdfValue*>& streams,
                                        const PdfDict* resources, const Matrix& ctm) {
  Interpreter in(ctx);
  GState gs;
  gs.ctm = ctm;
  gs.fill_space = gs.stroke_space = name_value("DeviceGray");
  Frame page = in.frame(std::move(gs), resources, 0);
  ImportBudget& budget = *ctx.budget;
  // Each stream is read as it is decoded and freed before the next; only an
  // operand or inline image running into the next stream is kept, and read
  // again in front of it after the line break that joins them. What was
  // decoded stays counted until the page ends, so the budget still bounds a
  // page's content as a whole (a page listing one large stream many times
  // stops as before).
  std::size_t counted = 0;
  // For bytes this function keeps itself: charged to the budget and noted for the return at the
  // end.
  const auto count = [&](std::size_t n) {
    if (!budget.take(n)) return false;
    counted += n;
    return true;
  };
  std::string carry;
  for (const PdfValue* s : streams) {
    if (budget.spent || in.stopped()) break;
    auto data = decode_stream(*ctx.file, *s, budget);
    // A stream that cannot be decoded is skipped, and the rest of the page is still read.
    if (!data.ok()) continue;
    // Added directly and not through count, because decoding has already charged these bytes.
    counted += data->size();
    if (!budget.scanned(data->size())) break;
    std::string piece = std::move(*data);
    if (!carry.empty()) {
      if (!count(1)) break;
      carry.reserve(carry.size() + 1 + piece.size());
      carry.push_back('\n');
      carry += piece;
      piece = std::move(carry);
      // A moved-from string has no specified content, so it is replaced by an empty one before it
      // is tested again.
      carry = std::string();
    }
    const std::size_t at = in.run(page, piece, true);
    if (at != std::string_view::npos) {
      // A view into piece, so it has to be copied or interpreted before piece goes out of scope.
      const std::string_view tail = std::string_view(piece).substr(at);
      if (count(tail.size())) carry.assign(tail);
      else in.run(page, tail, false);  // no room to keep it: read as the end
    }
  }
  // Nothing follows any more, so the kept operand or unfinished image is now read as the end of
  // the page.
  if (!carry.empty() && !in.stopped()) in.run(page, carry, false);
  if (in.stopped()) budget.partial = true;
  budget.give(counted);
  // A path that was started but never painted is still charged at this point.
  in.clear_path(page.path);
  in.close(page);
  // A member is not moved implicitly on return, so without std::move the paths would be copied.
  return std::move(in.out);
}

}  // namespace imports
