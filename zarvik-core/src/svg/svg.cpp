#include "zarvik-core/svg/svg.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "svg_style.h"
#include "svg_units.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/svg/svgpath.h"

namespace svg {
namespace {

using model::Transform;

// A use inside what a use placed, and so on, at most this deep; and at most
// this many elements visited, and this many outline elements (anchors and
// subpaths) copied, through uses in one file, so that uses of uses cannot
// multiply a small file into millions of shapes or one long path into
// millions of copies of it.
constexpr int kMaxUseDepth = 16;
constexpr std::size_t kMaxUseVisits = 100000;
// The element cap is above what an editor import's own budget lets in, so
// that budget is what ends a long path's copies there.
constexpr std::size_t kMaxUseElements = 4'000'000;

Transform multiply(const Transform& m, const Transform& n) {
  return {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
          m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
          m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }

// Elements whose content is only ever drawn by reference, or never.
bool never_rendered(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "defs",   "clipPath", "mask",   "marker",        "pattern", "symbol",   "linearGradient", "radialGradient",
      "filter", "style",    "script", "title",         "desc",    "metadata", "font",           "font-face",
      "cursor", "view",     "text",   "foreignObject", "solidColor"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The elements a switch may choose: those SVG draws, or that hold what it
// draws.
bool switch_candidate(const xml::Node& el) {
  static constexpr std::string_view kNames[] = {"a",        "circle", "ellipse", "foreignObject", "g",    "image",
                                                "line",     "path",   "polygon", "polyline",      "rect", "svg",
                                                "switch",   "text",   "use"};
  if (!el.namespace_uri.empty() && el.namespace_uri != xml::kSvgNamespace) return false;
  return std::find(std::begin(kNames), std::end(kNames), el.local) != std::end(kNames);
}

// The elements an object's outline holds, as an import counts them: its
// anchors and each subpath once more; a shape of its own kind, as the path
// of four or five anchors it stands for.
std::size_t outline_elements(const model::Geometry& g) {
  if (const auto* vp = std::get_if<model::VectorPath>(&g.value)) {
    std::size_t n = vp->subpaths.size();
    for (const auto& sub : vp->subpaths) n += sub.anchors.size();
    return n;
  }
  return 5;
}

struct Lengths {
  const xml::Node& el;
  const LengthFrame& frame;
  std::optional<double> get(std::string_view name, Axis axis) const {
    const std::string* v = xml::attribute(el, name);
    if (!v) return std::nullopt;
    return parse_length(trim(*v), frame, axis);
  }
  double or_zero(std::string_view name, Axis axis) const { return get(name, axis).value_or(0.0); }
};

// The resolution an attribute asks for, when it is a finite positive number.
std::optional<double> dpi_value(const std::string* v) {
  if (!v) return std::nullopt;
  auto n = parse_number(trim(*v));
  if (n && std::isfinite(*n) && *n > 0) return n;
  return std::nullopt;
}

std::optional<std::string> style_opacity(const xml::Node& el) {
  if (const std::string* style = xml::attribute(el, "style")) {
    const std::string plain = without_css_comments(*style);
    std::string_view rest = plain;
    while (true) {
      std::size_t semi = rest.find(';');
      std::string_view piece = rest.substr(0, semi);
      std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos && trim(piece.substr(0, colon)) == "opacity") {
        return std::string(trim(piece.substr(colon + 1)));
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  if (const std::string* v = xml::attribute(el, "opacity")) return *v;
  return std::nullopt;
}

double element_opacity(const xml::Node& el, double parent) {
  auto text = style_opacity(el);
  if (!text) return parent;
  auto v = parse_number(trim(*text));
  if (!v || !std::isfinite(*v)) return parent;
  return std::clamp(*v, 0.0, 1.0) * parent;
}

model::SubPath points_subpath(const std::vector<double>& nums, bool closed) {
  model::SubPath sub;
  sub.closed = closed;
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    sub.anchors.push_back({{nums[i], nums[i + 1]}, std::nullopt, std::nullopt});
  }
  return sub;
}

struct Shape {
  model::Geometry geometry;
  double px = 0, py = 0;
};

std::optional<Shape> shape_of(const xml::Node& el, const LengthFrame& frame) {
  using model::Primitive;
  const Lengths len{el, frame};
  const std::string& name = el.local;
  if (name == "rect") {
    auto h = len.get("height", Axis::Y);
    double w = len.or_zero("width", Axis::X);
    if (!h || !(w > 0) || !(*h > 0)) return std::nullopt;
    double r = 0;
    if (auto rx = len.get("rx", Axis::X)) r = *rx;
    else if (auto ry = len.get("ry", Axis::Y)) r = *ry;
    Shape s;
    if (r > 0) s.geometry.value = Primitive{Primitive::RoundedRect{w, *h, r}};
    else s.geometry.value = Primitive{Primitive::Rect{w, *h}};
    s.px = len.or_zero("x", Axis::X);
    s.py = len.or_zero("y", Axis::Y);
    return s;
  }
  if (name == "circle") {
    auto r = len.get("r", Axis::Other);
    if (!r || !(*r > 0)) return std::nullopt;
    return Shape{{Primitive{Primitive::Ellipse{*r, *r}}}, len.or_zero("cx", Axis::X), len.or_zero("cy", Axis::Y)};
  }
  if (name == "ellipse") {
    auto ry = len.get("ry", Axis::Y);
    double rx = len.or_zero("rx", Axis::X);
    if (!ry || !(rx > 0) || !(*ry > 0)) return std::nullopt;
    return Shape{{Primitive{Primitive::Ellipse{rx, *ry}}}, len.or_zero("cx", Axis::X), len.or_zero("cy", Axis::Y)};
  }
  if (name == "line") {
    Primitive::Line line{{len.or_zero("x1", Axis::X), len.or_zero("y1", Axis::Y)},
                         {len.or_zero("x2", Axis::X), len.or_zero("y2", Axis::Y)}};
    return Shape{{Primitive{line}}, 0, 0};
  }
  if (name == "path") {
    const std::string* d = xml::attribute(el, "d");
    if (!d) return std::nullopt;
    auto bez = svgpath::parse(*d);
    if (!bez.ok()) return std::nullopt;
    return Shape{{path::from_bezpath(bez.value())}, 0, 0};
  }
  if (name == "polygon" || name == "polyline") {
    const std::string* pts = xml::attribute(el, "points");
    if (!pts) return std::nullopt;
    auto nums = parse_numbers(*pts);
    if (nums.size() < 4) return std::nullopt;
    model::VectorPath vp;
    vp.subpaths.push_back(points_subpath(nums, name == "polygon"));
    return Shape{{std::move(vp)}, 0, 0};
  }
  return std::nullopt;
}

const std::string* href_of(const xml::Node& el) {
  if (const std::string* v = xml::attribute(el, "href")) return v;
  if (const std::string* v = xml::attribute_ns(el, xml::kXlinkNamespace, "href")) return v;
  for (const auto& a : el.attributes) {
    if (a.name == "xlink:href" && a.namespace_uri.empty()) return &a.value;
  }
  return nullptr;
}

// The language the user reads, for systemLanguage.
constexpr std::string_view kLanguage = "en";

// systemLanguage names the user's language (or a dialect of it);
// requiredExtensions names none this reader supports. requiredFeatures
// no longer counts, as in SVG 2.
bool conditions_hold(const xml::Node& el) {
  if (xml::attribute(el, "requiredExtensions")) return false;
  const std::string* langs = xml::attribute(el, "systemLanguage");
  if (!langs) return true;
  for (std::string_view tag : list_items(*langs)) {
    if (tag.size() < kLanguage.size()) continue;
    std::string lower(tag);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == kLanguage || (lower.rfind(kLanguage, 0) == 0 && lower[kLanguage.size()] == '-')) return true;
  }
  return false;
}

// What an element hands down to its children.
struct Context {
  Transform world = model::kIdentity;
  bool displayed = true;  // false below an element of display: none
  double opacity = 1.0;
  Properties props;  // the inherited presentation properties
  LengthFrame frame;
};

class Walker {
 public:
  Walker(const xml::Node& root, model::Document& doc, const Admit& admit) : doc_(doc), admit_(admit) { index(root); }

  // A cap ended part of the drawing.
  bool partial() const { return partial_; }

  void children(const xml::Node& element, const Context& ctx) {
    path_.push_back(&element);
    for (const xml::Node& child : element.children)
      if (child.is_element()) visit(child, ctx);
    path_.pop_back();
  }

  // The properties and font size an element declares over what it inherits.
  static Context declared(const xml::Node& el, const Context& parent) {
    Context c = parent;
    c.props = own_properties(el, parent.props);
    if (const std::string* size = c.props.get("font-size")) {
      LengthFrame em = parent.frame;
      em.width = em.height = parent.frame.font_size;  // a percentage of the parent's font size
      if (auto v = parse_length(trim(*size), em, Axis::X); v && *v > 0 && std::isfinite(*v)) c.frame.font_size = *v;
    }
    return c;
  }

 private:
  void index(const xml::Node& node) {
    for (const xml::Node& child : node.children) {
      if (!child.is_element()) continue;
      if (const std::string* id = xml::attribute(child, "id")) ids_.emplace(*id, &child);
      index(child);
    }
  }

  bool on_path(const xml::Node* n) const { return std::find(path_.begin(), path_.end(), n) != path_.end(); }

  void visit(const xml::Node& el, const Context& parent) {
    if (stopped_) return;
    if (use_depth_ > 0 && (uses_spent_ || ++use_visits_ > kMaxUseVisits)) {
      uses_spent_ = partial_ = true;
      return;
    }
    if (!conditions_hold(el)) return;
    Context ctx = declared(el, parent);
    if (never_rendered(el.local)) return;
    // What is not displayed is kept, hidden, with all it holds.
    if (not_displayed(ctx.props)) ctx.displayed = false;
    if (const std::string* t = xml::attribute(el, "transform")) ctx.world = multiply(parent.world, parse_transform(*t));
    ctx.opacity = element_opacity(el, parent.opacity);
    if (el.local == "rect" && xml::attribute(el, "data-kv-background")) {
      if (!ctx.displayed) return;
      auto fill = style_from(ctx.props, ctx.frame, &ids_).fill;
      doc_.background = fill ? std::optional<model::Color>(fill->color) : std::nullopt;
      return;
    }
    if (el.local == "image") return image(el, ctx);
    if (el.local == "use") return use(el, ctx);
    if (el.local == "svg") return viewport(el, ctx, el, std::nullopt, std::nullopt);
    if (el.local == "switch") return choose(el, ctx);
    if (auto shape = shape_at(el, ctx.frame)) {
      model::Object obj;
      obj.name = el.local;
      obj.transform = multiply(ctx.world, translate(shape->px, shape->py));
      obj.geometry = std::move(shape->geometry);
      obj.style = style_from(ctx.props, ctx.frame, &ids_);
      if (auto* vp = std::get_if<model::VectorPath>(&obj.geometry.value); vp && obj.style.fill && even_odd(ctx.props))
        path::orient_even_odd(vp->subpaths);
      obj.visible = shown(ctx);
      obj.opacity = ctx.opacity;
      obj.origin = model::Origin{model::Origin::Imported{"svg", std::nullopt, std::nullopt}};
      if (!add(std::move(obj))) return;
    }
    Context down = ctx;
    down.props = inherited_part(ctx.props);
    children(el, down);
  }

  void image(const xml::Node& el, const Context& ctx) {
    const std::string* href = href_of(el);
    if (!href) return;
    const Lengths len{el, ctx.frame};
    auto h = len.get("height", Axis::Y);
    double w = len.or_zero("width", Axis::X);
    if (!h || !(w > 0) || !(*h > 0)) return;
    model::Object obj;
    obj.name = "Image";
    obj.geometry.value = model::Primitive{model::Primitive::Rect{w, *h}};
    obj.image = model::ImageRef{*href, w, *h};
    obj.transform = multiply(ctx.world, translate(len.or_zero("x", Axis::X), len.or_zero("y", Axis::Y)));
    obj.visible = shown(ctx);
    obj.opacity = ctx.opacity;
    obj.origin = model::Origin{model::Origin::Image{}};
    add(std::move(obj));
  }

  static bool shown(const Context& ctx) { return ctx.displayed && !hidden(ctx.props); }

  // The object as a layer of its own, when the caller's budget and the cap
  // on what uses copy let it in; false once the reading must end.
  bool add(model::Object obj) {
    const std::size_t elements = outline_elements(obj.geometry);
    if (use_depth_ > 0) {
      use_elements_ += elements;
      if (use_elements_ > kMaxUseElements) {
        uses_spent_ = partial_ = true;
        return false;
      }
    }
    if (admit_ && !admit_(elements)) {
      stopped_ = partial_ = true;
      return false;
    }
    obj.id = doc_.next_id++;
    model::Layer::from_object(doc_, std::move(obj));
    return true;
  }

  // The shape of an element. Paths and point lists reached through uses are
  // read once, however many uses place them.
  std::optional<Shape> shape_at(const xml::Node& el, const LengthFrame& frame) {
    const bool listed = el.local == "path" || el.local == "polygon" || el.local == "polyline";
    if (use_depth_ == 0 || !listed) return shape_of(el, frame);
    auto [it, fresh] = read_once_.try_emplace(&el);
    if (fresh) it->second = shape_of(el, frame);
    return it->second;
  }

  // A switch draws the first of its children whose conditions hold, and
  // nothing else.
  void choose(const xml::Node& el, Context ctx) {
    ctx.props = inherited_part(ctx.props);
    path_.push_back(&el);
    for (const xml::Node& child : el.children)
      if (child.is_element() && switch_candidate(child) && conditions_hold(child)) {
        visit(child, ctx);
        break;
      }
    path_.pop_back();
  }

  // A use draws its reference as if that were its only child, placed at
  // (x, y) and inheriting from the use.
  void use(const xml::Node& el, const Context& ctx) {
    const std::string* href = href_of(el);
    if (!href) return;
    const std::string_view ref = trim(*href);
    if (ref.size() < 2 || ref.front() != '#') return;
    const auto found = ids_.find(std::string(ref.substr(1)));
    if (found == ids_.end() || on_path(found->second) || &el == found->second) return;
    if (use_depth_ >= kMaxUseDepth) {
      partial_ = true;
      return;
    }
    const xml::Node& target = *found->second;
    const Lengths len{el, ctx.frame};
    Context down = ctx;
    down.props = inherited_part(ctx.props);
    down.world = multiply(ctx.world, translate(len.or_zero("x", Axis::X), len.or_zero("y", Axis::Y)));
    ++use_depth_;
    path_.push_back(&el);
    if (target.local == "symbol" || target.local == "svg") {
      Context inner = declared(target, down);
      if (not_displayed(inner.props)) inner.displayed = false;
      inner.opacity = element_opacity(target, down.opacity);
      // A symbol takes no transform of its own (SVG 1.1, and what browsers draw).
      if (const std::string* t = xml::attribute(target, "transform"); t && target.local == "svg")
        inner.world = multiply(down.world, parse_transform(*t));
      viewport(target, inner, target, len.get("width", Axis::X), len.get("height", Axis::Y));
    } else {
      visit(target, down);
    }
    path_.pop_back();
    --use_depth_;
  }

  // A nested drawing or a symbol: its view box fitted into its own
  // rectangle (a use may give the size), then its content.
  void viewport(const xml::Node& el, Context ctx, const xml::Node& content, std::optional<double> use_w,
                std::optional<double> use_h) {
    const Lengths len{el, ctx.frame};
    const bool symbol = el.local == "symbol";
    const double x = symbol ? 0 : len.or_zero("x", Axis::X), y = symbol ? 0 : len.or_zero("y", Axis::Y);
    // Without a size of its own it fills the viewport it sits in.
    const double w = use_w.value_or(len.get("width", Axis::X).value_or(ctx.frame.width));
    const double h = use_h.value_or(len.get("height", Axis::Y).value_or(ctx.frame.height));
    if (!(w > 0) || !(h > 0)) return;
    ctx.world = multiply(ctx.world, translate(x, y));
    const std::string* vb_text = xml::attribute(el, "viewBox");
    const auto vb = vb_text ? parse_view_box(*vb_text) : std::nullopt;
    if (vb) {
      const std::string* par = xml::attribute(el, "preserveAspectRatio");
      ctx.world = multiply(ctx.world, view_box_transform(*vb, 0, 0, w, h, par ? trim(*par) : ""));
      ctx.frame.width = vb->width;
      ctx.frame.height = vb->height;
    } else {
      ctx.frame.width = w;
      ctx.frame.height = h;
    }
    ctx.props = inherited_part(ctx.props);
    children(content, ctx);
  }

  model::Document& doc_;
  const Admit& admit_;
  IdIndex ids_;
  std::unordered_map<const xml::Node*, std::optional<Shape>> read_once_;
  std::vector<const xml::Node*> path_;
  int use_depth_ = 0;
  std::size_t use_visits_ = 0;
  std::size_t use_elements_ = 0;
  bool uses_spent_ = false;  // the caps on uses were reached: no more uses are drawn
  bool stopped_ = false;     // the caller's budget said no: nothing more is read
  bool partial_ = false;
};

// The root's own presentation properties and the frame its lengths refer to.
Context root_context(const xml::Node& root, const Transform& world, double opacity, const LengthFrame& frame) {
  Context base;
  base.world = world;
  base.opacity = opacity;
  base.frame = frame;
  Context ctx = Walker::declared(root, base);
  // A root that is not displayed shows none of its content.
  ctx.displayed = !not_displayed(ctx.props);
  ctx.world = world;
  ctx.opacity = opacity;
  ctx.props = inherited_part(ctx.props);
  return ctx;
}

std::optional<double> root_length(const xml::Node& root, std::string_view name, double scale) {
  const std::string* v = xml::attribute(root, name);
  if (!v) return std::nullopt;
  const std::string_view t = trim(*v);
  if (t.find('%') != std::string_view::npos) return std::nullopt;
  auto n = parse_length(t, {}, Axis::Other);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  // Physical sizes are what they say; plain numbers are user units at the
  // file's resolution.
  return has_physical_unit(t) ? *n : *n * scale;
}

// Lengths of a root with no view box: relative to its own size.
LengthFrame frame_of(double w, double h) { return LengthFrame{w, h, 16}; }

}  // namespace

model::Transform parse_transform(std::string_view text) {
  Transform m = model::kIdentity;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find('(', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) break;
    std::string_view name = trim(text.substr(pos, open - pos));
    // The last word: items may be separated by white space, commas or both.
    std::size_t cut = name.find_last_of(" \t\n\r\f,");
    if (cut != std::string_view::npos) name = trim(name.substr(cut + 1));
    auto n = parse_numbers(text.substr(open + 1, close - open - 1));
    Transform item = model::kIdentity;
    if (name == "matrix") {
      if (n.size() == 6) item = {n[0], n[1], n[2], n[3], n[4], n[5]};
    } else if (name == "translate") {
      if (!n.empty()) item = translate(n[0], n.size() > 1 ? n[1] : 0.0);
    } else if (name == "scale") {
      if (!n.empty()) item = {n[0], 0, 0, n.size() > 1 ? n[1] : n[0], 0, 0};
    } else if (name == "skewX" || name == "skewY") {
      if (!n.empty()) {
        const double t = std::tan(n[0] * 0.017453292519943295);
        item = name == "skewX" ? Transform{1, 0, t, 1, 0, 0} : Transform{1, t, 0, 1, 0, 0};
      }
    } else if (name == "rotate") {
      if (!n.empty()) {
        double a = n[0] * 0.017453292519943295;
        Transform r{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
        if (n.size() == 3) {
          item = multiply(multiply(translate(n[1], n[2]), r), translate(-n[1], -n[2]));
        } else {
          item = r;
        }
      }
    }
    m = multiply(m, item);
    pos = close + 1;
  }
  return m;
}

kv::Result<xml::Document> parse_xml(std::string_view text) { return xml::parse(text); }

bool import_document(const xml::Node& element, const model::Transform& parent, double opacity,
                     model::Document& doc, const Admit& admit) {
  Walker walker(element, doc, admit);
  const std::string* vb_text = xml::attribute(element, "viewBox");
  const auto vb = vb_text ? parse_view_box(*vb_text) : std::nullopt;
  const LengthFrame frame = vb ? frame_of(vb->width, vb->height) : frame_of(doc.width, doc.height);
  walker.children(element, root_context(element, parent, opacity, frame));
  return walker.partial();
}

kv::Result<Reading> read_svg(std::string_view text, double dpi, const Admit& admit) {
  KV_TRY(xml::Document tree, parse_xml(text));
  const xml::Node& root = tree.root;
  double res = 96.0;
  if (auto v = dpi_value(xml::attribute(root, "data-kv-dpi"))) res = *v;
  else if (auto w = dpi_value(xml::attribute_ns(root, kCutterNamespace, "dpi"))) res = *w;
  else if (std::isfinite(dpi) && dpi > 0) res = dpi;
  const double scale = 96.0 / res;

  // The drawing's size in document pixels: the root's width and height,
  // one taken from the view box's proportions when only the other is
  // usable, else the view box; a size that is not positive falls back to
  // the content's bounds.
  const std::string* vb_text = xml::attribute(root, "viewBox");
  const auto vb = vb_text ? parse_view_box(*vb_text) : std::nullopt;
  auto lw = root_length(root, "width", scale), lh = root_length(root, "height", scale);
  const bool given = xml::attribute(root, "width") || xml::attribute(root, "height");
  std::optional<double> w = lw && *lw > 0 ? lw : std::nullopt, h = lh && *lh > 0 ? lh : std::nullopt;
  if (vb && w && !h) h = *w * vb->height / vb->width;
  if (vb && h && !w) w = *h * vb->width / vb->height;
  if ((!w || !h) && vb) {
    w = vb->width * scale;
    h = vb->height * scale;
  }
  bool from_content = false;
  if (!w || !h) {
    const bool unusable = (lw && !(*lw > 0)) || (lh && !(*lh > 0));
    from_content = given && unusable;
    w = 1000 * scale;
    h = 800 * scale;
  }

  model::Document doc;
  doc.width = *w;
  doc.height = *h;
  doc.background = model::kWhite;
  doc.next_id = 1;
  Transform world{scale, 0, 0, scale, 0, 0};
  LengthFrame frame = frame_of(*w / scale, *h / scale);
  if (vb) {
    const std::string* par = xml::attribute(root, "preserveAspectRatio");
    world = view_box_transform(*vb, 0, 0, *w, *h, par ? trim(*par) : "");
    frame = frame_of(vb->width, vb->height);
  }
  Walker walker(root, doc, admit);
  if (conditions_hold(root)) walker.children(root, root_context(root, world, 1.0, frame));
  if (from_content) {
    std::optional<curve::Rect> box;
    for (const model::Layer& layer : doc.layers)
      for (const model::Object& o : layer.objects) {
        if (!o.visible) continue;  // what is not shown gives the drawing no size
        if (auto b = curve::bounding_box(object_paths::world_path(o))) box = box ? curve::union_rect(*box, *b) : *b;
      }
    if (box && std::isfinite(box->x1) && std::isfinite(box->y1)) {
      doc.width = std::max(box->x1, 1.0);
      doc.height = std::max(box->y1, 1.0);
    }
  }
  return Reading{std::move(doc), walker.partial()};
}

kv::Result<model::Document> import_svg_with_dpi(std::string_view text, double dpi) {
  KV_TRY(Reading r, read_svg(text, dpi));
  return std::move(r.document);
}

kv::Result<model::Document> import_svg(std::string_view text) {
  return import_svg_with_dpi(text, 96.0);
}

}  // namespace svg
