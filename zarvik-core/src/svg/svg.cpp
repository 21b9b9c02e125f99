#include "zarvik-core/svg/svg.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zarvik-core/base/numeric.h"
#include "zarvik-core/base/numtext.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-core/base/unicode.h"

namespace svg {
namespace {

using model::Transform;

Transform multiply(const Transform& m, const Transform& n) {
  return {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
          m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
          m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }

// ASCII white space only: attribute values have their own white space
// normalised by the reader already.
std::string_view trim_ascii(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) { return unicode::trim(trim_ascii(s)); }

std::optional<double> length(const xml::Node& el, std::string_view name) {
  const std::string* v = xml::attribute(el, name);
  if (!v) return std::nullopt;
  std::string_view t = trim(*v);
  if (t.size() >= 2 && t.substr(t.size() - 2) == "px") t.remove_suffix(2);
  return parse_number(t);
}

double length_or_zero(const xml::Node& el, std::string_view name) {
  return length(el, name).value_or(0.0);
}

// The resolution an attribute asks for, when it is a finite positive number.
std::optional<double> dpi_value(const std::string* v) {
  if (!v) return std::nullopt;
  auto n = parse_number(trim(*v));
  if (n && std::isfinite(*n) && *n > 0) return n;
  return std::nullopt;
}

std::optional<std::string_view> style_opacity(const xml::Node& el) {
  if (const std::string* style = xml::attribute(el, "style")) {
    std::string_view rest = *style;
    while (true) {
      std::size_t semi = rest.find(';');
      std::string_view piece = rest.substr(0, semi);
      std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos && trim(piece.substr(0, colon)) == "opacity") {
        return trim(piece.substr(colon + 1));
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  if (const std::string* v = xml::attribute(el, "opacity")) return std::string_view(*v);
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

std::optional<Shape> shape_of(const xml::Node& el) {
  using model::Primitive;
  const std::string& name = el.local;
  if (name == "rect") {
    auto h = length(el, "height");
    double w = length_or_zero(el, "width");
    if (!h || !(w > 0) || !(*h > 0)) return std::nullopt;
    double r = 0;
    if (auto rx = length(el, "rx")) r = *rx;
    else if (auto ry = length(el, "ry")) r = *ry;
    Shape s;
    if (r > 0) s.geometry.value = Primitive{Primitive::RoundedRect{w, *h, r}};
    else s.geometry.value = Primitive{Primitive::Rect{w, *h}};
    s.px = length_or_zero(el, "x");
    s.py = length_or_zero(el, "y");
    return s;
  }
  if (name == "circle") {
    auto r = length(el, "r");
    if (!r || !(*r > 0)) return std::nullopt;
    return Shape{{Primitive{Primitive::Ellipse{*r, *r}}}, length_or_zero(el, "cx"),
                 length_or_zero(el, "cy")};
  }
  if (name == "ellipse") {
    auto ry = length(el, "ry");
    double rx = length_or_zero(el, "rx");
    if (!ry || !(rx > 0) || !(*ry > 0)) return std::nullopt;
    return Shape{{Primitive{Primitive::Ellipse{rx, *ry}}}, length_or_zero(el, "cx"),
                 length_or_zero(el, "cy")};
  }
  if (name == "line") {
    Primitive::Line line{{length_or_zero(el, "x1"), length_or_zero(el, "y1")},
                         {length_or_zero(el, "x2"), length_or_zero(el, "y2")}};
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

const std::string* image_href(const xml::Node& el) {
  if (const std::string* v = xml::attribute(el, "href")) return v;
  if (const std::string* v = xml::attribute_ns(el, xml::kXlinkNamespace, "href")) return v;
  for (const auto& a : el.attributes) {
    if (a.name == "xlink:href" && a.namespace_uri.empty()) return &a.value;
  }
  return nullptr;
}

void import_image(const xml::Node& el, const Transform& world, double opacity,
                  model::Document& doc) {
  const std::string* href = image_href(el);
  if (!href) return;
  auto h = length(el, "height");
  double w = length_or_zero(el, "width");
  if (!h || !(w > 0) || !(*h > 0)) return;
  model::Object obj;
  obj.id = doc.next_id++;
  obj.name = "Image";
  obj.geometry.value = model::Primitive{model::Primitive::Rect{w, *h}};
  obj.image = model::ImageRef{*href, w, *h};
  obj.transform =
      multiply(world, translate(length_or_zero(el, "x"), length_or_zero(el, "y")));
  obj.opacity = opacity;
  obj.origin = model::Origin{model::Origin::Image{}};
  model::Layer::from_object(doc, std::move(obj));
}

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::uint8_t alpha_of(double v) {
  return static_cast<std::uint8_t>(
      std::clamp<int>(kv::saturate_round<int>(std::clamp(v, 0.0, 1.0) * 255.0), 0, 255));
}

// A colour with its alpha replaced by the opacity property, when readable.
model::Color with_opacity(model::Color c, const std::string* opacity) {
  if (!opacity) return c;
  if (auto v = parse_number(*opacity)) {
    // NaN clamps to NaN and rounds to 0 through the saturating conversion.
    c.a = alpha_of(*v);
  }
  return c;
}

bool is_separator(char32_t c) { return c == U',' || unicode::is_white_space(c); }

// Decodes one UTF-8 character at i, advancing i; invalid bytes come back as
// themselves so they never count as separators.
char32_t next_char(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xc0) != 0x80) {
      i += 1;
      return b;
    }
    c = (c << 6) | (cb & 0x3f);
  }
  i += len;
  return c;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The reader below takes no leading "+"; the number syntax allows one.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  }
  return numtext::parse_double(text);
}

std::vector<double> parse_numbers(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0, start = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) {
      if (auto v = parse_number(trim(text.substr(start, end - start)))) out.push_back(*v);
    }
  };
  while (i < text.size()) {
    std::size_t at = i;
    char32_t c = next_char(text, i);
    if (is_separator(c)) {
      flush(at);
      start = i;
    }
  }
  flush(text.size());
  return out;
}

std::optional<std::uint8_t> hex_byte(char hi, char lo) {
  auto h = hex_digit(hi), l = hex_digit(lo);
  if (!h || !l) return std::nullopt;
  return static_cast<std::uint8_t>(*h * 16 + *l);
}

std::optional<model::Color> parse_hex_color(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty() || t.front() != '#') return std::nullopt;
  std::string_view d = t.substr(1);
  model::Color c;
  if (d.size() == 3 || d.size() == 4) {
    std::uint8_t ch[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < d.size(); ++k) {
      auto v = hex_digit(d[k]);
      if (!v) return std::nullopt;
      ch[k] = static_cast<std::uint8_t>(*v * 17);
    }
    return model::Color{ch[0], ch[1], ch[2], ch[3]};
  }
  if (d.size() == 6 || d.size() == 8) {
    std::uint8_t ch[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < d.size() / 2; ++k) {
      auto v = hex_byte(d[2 * k], d[2 * k + 1]);
      if (!v) return std::nullopt;
      ch[k] = *v;
    }
    return model::Color{ch[0], ch[1], ch[2], ch[3]};
  }
  (void)c;
  return std::nullopt;
}

std::optional<model::Color> parse_paint(std::string_view text) {
  std::string_view t = trim(text);
  if (auto c = parse_hex_color(t)) return c;
  std::string lower(t);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lower == "none" || lower == "transparent") return std::nullopt;
  if (lower == "red") return model::Color{255, 0, 0, 255};
  if (lower == "green") return model::Color{0, 128, 0, 255};
  if (lower == "blue") return model::Color{0, 0, 255, 255};
  if (lower == "white") return model::Color{255, 255, 255, 255};
  return model::Color{0, 0, 0, 255};
}

model::Style parse_style(const xml::Node& element) {
  static constexpr std::string_view kProps[] = {"fill",         "stroke",         "stroke-width",
                                                "fill-opacity", "stroke-opacity", "stroke-dasharray"};
  std::vector<std::pair<std::string, std::string>> table;
  auto set = [&](std::string_view name, std::string_view value) {
    for (auto& [n, v] : table) {
      if (n == name) {
        v = std::string(value);
        return;
      }
    }
    table.emplace_back(std::string(name), std::string(value));
  };
  auto get = [&](std::string_view name) -> const std::string* {
    for (const auto& [n, v] : table) {
      if (n == name) return &v;
    }
    return nullptr;
  };
  for (auto name : kProps) {
    if (const std::string* v = xml::attribute(element, name)) set(name, trim(*v));
  }
  if (const std::string* style = xml::attribute(element, "style")) {
    std::string_view rest = *style;
    while (true) {
      std::size_t semi = rest.find(';');
      std::string_view piece = rest.substr(0, semi);
      std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos) {
        set(trim(piece.substr(0, colon)), trim(piece.substr(colon + 1)));
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }

  model::Style style;
  const std::string* fill = get("fill");
  if (!fill) {
    style.fill = model::Fill{model::Color{0, 0, 0, 255}};
  } else if (*fill != "none") {
    if (auto c = parse_paint(*fill)) style.fill = model::Fill{with_opacity(*c, get("fill-opacity"))};
  }
  const std::string* stroke = get("stroke");
  if (stroke && *stroke != "none") {
    if (auto c = parse_paint(*stroke)) {
      model::Stroke s;
      s.color = with_opacity(*c, get("stroke-opacity"));
      s.width = 1.0;
      if (const std::string* w = get("stroke-width")) {
        if (auto v = parse_number(*w)) s.width = *v;
      }
      if (const std::string* dash = get("stroke-dasharray")) s.dash = parse_numbers(*dash);
      style.stroke = std::move(s);
    }
  }
  return style;
}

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

void import_document(const xml::Node& element, const model::Transform& parent, double opacity,
                     model::Document& doc) {
  for (const xml::Node& child : element.children) {
    if (!child.is_element()) continue;
    Transform world = parent;
    if (const std::string* t = xml::attribute(child, "transform")) {
      world = multiply(parent, parse_transform(*t));
    }
    double own_opacity = element_opacity(child, opacity);
    if (child.local == "rect" && xml::attribute(child, "data-kv-background")) {
      auto fill = parse_style(child).fill;
      doc.background = fill ? std::optional<model::Color>(fill->color) : std::nullopt;
      continue;
    }
    if (child.local == "image") {
      import_image(child, world, own_opacity, doc);
      continue;
    }
    if (auto shape = shape_of(child)) {
      model::Object obj;
      obj.id = doc.next_id++;
      obj.name = child.local;
      obj.transform = multiply(world, translate(shape->px, shape->py));
      obj.geometry = std::move(shape->geometry);
      obj.style = parse_style(child);
      obj.opacity = own_opacity;
      obj.origin = model::Origin{model::Origin::Imported{"svg", std::nullopt, std::nullopt}};
      model::Layer::from_object(doc, std::move(obj));
    }
    import_document(child, world, own_opacity, doc);
  }
}

kv::Result<model::Document> import_svg_with_dpi(std::string_view text, double dpi) {
  KV_TRY(xml::Document tree, parse_xml(text));
  const xml::Node& root = tree.root;
  double res = 96.0;
  if (auto v = dpi_value(xml::attribute(root, "data-kv-dpi"))) res = *v;
  else if (auto w = dpi_value(xml::attribute_ns(root, kCutterNamespace, "dpi"))) res = *w;
  else if (std::isfinite(dpi) && dpi > 0) res = dpi;

  double w = 1000, h = 800;
  auto lw = length(root, "width"), lh = length(root, "height");
  if (lw && lh) {
    w = *lw;
    h = *lh;
  } else if (const std::string* vb = xml::attribute(root, "viewBox")) {
    auto n = parse_numbers(*vb);
    if (n.size() == 4) {
      w = n[2];
      h = n[3];
    }
  }
  double scale = 96.0 / res;
  model::Document doc;
  doc.width = scale * w;
  doc.height = scale * h;
  doc.background = model::kWhite;
  doc.next_id = 1;
  import_document(root, {scale, 0, 0, scale, 0, 0}, 1.0, doc);
  return doc;
}

kv::Result<model::Document> import_svg(std::string_view text) {
  return import_svg_with_dpi(text, 96.0);
}

}  // namespace svg
