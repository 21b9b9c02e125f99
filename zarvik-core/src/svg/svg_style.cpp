/*
 * Resolves the presentation properties of an SVG element and turns them into a model fill and
 * stroke. own_properties lays an element's attributes and style declarations over what it
 * inherits, inherited_part cuts that list down to what children may see, and style_from reads the
 * full list. Paint values pass through paint_of, which settles references and currentColor, and
 * then through parse_paint, which tries hex, keyword and functional notation in that order. Paint
 * and stroke values stay text until style_from, so a stroke width is measured in the frame of the
 * element being painted, not of the ancestor that declared it.
 */
#include "svg_style.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/base/numeric.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-core/svg/svg.h"

namespace svg {
namespace {

// Read from attributes and from the style attribute alike.
constexpr std::string_view kPresentation[] = {
    "fill",           "stroke",          "stroke-width",    "fill-opacity", "stroke-opacity",
    "stroke-dasharray", "stroke-linecap", "stroke-linejoin", "color",        "visibility",
    "display",        "font-size",       "fill-rule"};

// What children take from their parent when they declare nothing.
constexpr std::string_view kInherited[] = {
    "fill",           "stroke",          "stroke-width",    "fill-opacity", "stroke-opacity",
    "stroke-dasharray", "stroke-linecap", "stroke-linejoin", "color",        "visibility",
    "fill-rule"};

// Folds ASCII letters only, whatever the locale; other bytes, UTF-8 sequences among them, pass
// through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// The fraction is clamped before it is scaled, so 0.2 gives 51 and 2 gives 255.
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

// The colour is packed as 0xRRGGBB without alpha; keyword() adds the opaque alpha.
struct Named {
  std::string_view name;
  std::uint32_t rgb;
};

// The CSS colour keywords, in name order for the search.
constexpr Named kNamed[] = {
    {"aliceblue", 0xf0f8ff},         {"antiquewhite", 0xfaebd7},      {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},        {"azure", 0xf0ffff},             {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},            {"black", 0x000000},             {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},              {"blueviolet", 0x8a2be2},        {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},         {"cadetblue", 0x5f9ea0},         {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},         {"coral", 0xff7f50},             {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},          {"crimson", 0xdc143c},           {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},          {"darkcyan", 0x008b8b},          {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},          {"darkgreen", 0x006400},         {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},         {"darkmagenta", 0x8b008b},       {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},        {"darkorchid", 0x9932cc},        {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},        {"darkseagreen", 0x8fbc8f},      {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},     {"darkslategrey", 0x2f4f4f},     {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},        {"deeppink", 0xff1493},          {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},           {"dimgrey", 0x696969},           {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},         {"floralwhite", 0xfffaf0},       {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},           {"gainsboro", 0xdcdcdc},         {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},              {"goldenrod", 0xdaa520},         {"gray", 0x808080},
    {"green", 0x008000},             {"greenyellow", 0xadff2f},       {"grey", 0x808080},
    {"honeydew", 0xf0fff0},          {"hotpink", 0xff69b4},           {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},            {"ivory", 0xfffff0},             {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},          {"lavenderblush", 0xfff0f5},     {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},      {"lightblue", 0xadd8e6},         {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},         {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},        {"lightgrey", 0xd3d3d3},         {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},       {"lightseagreen", 0x20b2aa},     {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},    {"lightslategrey", 0x778899},    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},       {"lime", 0x00ff00},              {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},             {"magenta", 0xff00ff},           {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},  {"mediumblue", 0x0000cd},        {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},      {"mediumseagreen", 0x3cb371},    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc},   {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},      {"mintcream", 0xf5fffa},         {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},          {"navajowhite", 0xffdead},       {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},           {"olive", 0x808000},             {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},            {"orangered", 0xff4500},         {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},     {"palegreen", 0x98fb98},         {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},     {"papayawhip", 0xffefd5},        {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},              {"pink", 0xffc0cb},              {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},        {"purple", 0x800080},            {"rebeccapurple", 0x663399},
    {"red", 0xff0000},               {"rosybrown", 0xbc8f8f},         {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},       {"salmon", 0xfa8072},            {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},          {"seashell", 0xfff5ee},          {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},            {"skyblue", 0x87ceeb},           {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},         {"slategrey", 0x708090},         {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},       {"steelblue", 0x4682b4},         {"tan", 0xd2b48c},
    {"teal", 0x008080},              {"thistle", 0xd8bfd8},           {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},         {"violet", 0xee82ee},            {"wheat", 0xf5deb3},
    {"white", 0xffffff},             {"whitesmoke", 0xf5f5f5},        {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// A channel of rgb(): a number of 0..255 or a percentage.
std::optional<double> channel(std::string_view t) {
  // Percentages are scaled to the same 0..255 range but not rounded here: 50% gives 127.5, which
  // byte() later makes 128. Values out of range are clamped, not refused.
  if (!t.empty() && t.back() == '%') {
    auto v = parse_number(t.substr(0, t.size() - 1));
    if (!v) return std::nullopt;
    return std::clamp(*v, 0.0, 100.0) / 100 * 255;
  }
  auto v = parse_number(t);
  if (!v) return std::nullopt;
  return std::clamp(*v, 0.0, 255.0);
}

// An alpha: a number of 0..1 or a percentage.
std::optional<double> alpha_value(std::string_view t) {
  // Both notations end as a fraction, so 50% and 0.5 mean the same. Text that is not a number
  // gives nothing, and functional() then refuses the whole colour.
  if (!t.empty() && t.back() == '%') {
    auto v = parse_number(t.substr(0, t.size() - 1));
    if (!v) return std::nullopt;
    return std::clamp(*v / 100, 0.0, 1.0);
  }
  auto v = parse_number(t);
  if (!v) return std::nullopt;
  return std::clamp(*v, 0.0, 1.0);
}

// The percent sign is required, unlike in channel() and alpha_value(): "50%" gives 0.5, "150%"
// gives 1, and a bare "50" gives nothing.
std::optional<double> percent(std::string_view t) {
  if (t.empty() || t.back() != '%') return std::nullopt;
  auto v = parse_number(t.substr(0, t.size() - 1));
  if (!v) return std::nullopt;
  return std::clamp(*v, 0.0, 100.0) / 100;
}

// Rounds halves up, so 127.5 becomes 128. The clamp has to come before the cast, because
// converting a double outside the range of the byte type is undefined.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// rgb(), rgba(), hsl() and hsla(), with commas or spaces and an optional
// alpha after a comma or a slash.
std::optional<model::Color> functional(std::string_view lower_text) {
  // Expects trimmed, lower-case text. The missing-parenthesis test must stay first: it returns for
  // empty text before back() is called on it.
  const std::size_t open = lower_text.find('(');
  if (open == std::string_view::npos || lower_text.back() != ')') return std::nullopt;
  const std::string_view name = trim(lower_text.substr(0, open));
  // The two characters taken off besides the offset are the parentheses: "rgb(1,2,3)" has size 10
  // and open 3, leaving the 5 characters "1,2,3". This is a copy because slashes are rewritten in
  // it, and it must outlive items, which holds views.
  std::string args(lower_text.substr(open + 1, lower_text.size() - open - 2));
  for (char& c : args)
    if (c == '/') c = ',';
  const std::vector<std::string_view> items = list_items(args);
  // The count alone decides whether there is an alpha; the name does not, so rgb() with four items
  // and rgba() with three are both accepted. The check also guards the indexing below.
  if (items.size() != 3 && items.size() != 4) return std::nullopt;
  double a = 1;
  if (items.size() == 4) {
    auto v = alpha_value(items[3]);
    if (!v) return std::nullopt;
    a = *v;
  }
  if (name == "rgb" || name == "rgba") {
    // All three channels numbers, or all three percentages; not a mix.
    const auto pct = [](std::string_view t) { return !t.empty() && t.back() == '%'; };
    if (pct(items[0]) != pct(items[1]) || pct(items[1]) != pct(items[2])) return std::nullopt;
    auto r = channel(items[0]), g = channel(items[1]), b = channel(items[2]);
    if (!r || !g || !b) return std::nullopt;
    return model::Color{byte(*r), byte(*g), byte(*b), byte(a * 255)};
  }
  if (name == "hsl" || name == "hsla") {
    std::string_view h_text = items[0];
    // "120deg" is read as 120. The length test leaves a bare "deg" as it is.
    if (h_text.size() > 3 && h_text.substr(h_text.size() - 3) == "deg") h_text.remove_suffix(3);
    auto h = parse_number(h_text);
    auto sat = percent(items[1]), light = percent(items[2]);
    if (!h || !sat || !light || !std::isfinite(*h)) return std::nullopt;
    // Brings any finite angle into 0 up to but not including 6, one unit per 60 degrees. The inner
    // fmod keeps the sign, so -30 becomes 330 and then 5.5; the outer one brings a sum of exactly
    // 360 back to 0.
    const double hue = std::fmod(std::fmod(*h, 360.0) + 360.0, 360.0) / 60;
    // c is the spread between the strongest and weakest channel, x the middle channel and m the
    // amount added to all three. For hsl(210, 50%, 40%) the hue is 3.5, c is 0.4, x is 0.2 and m
    // is 0.2; case 3 sets g to 0.2 and b to 0.4, which gives 51, 102, 153.
    const double c = (1 - std::fabs(2 * *light - 1)) * *sat;
    const double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    const double m = *light - c / 2;
    double r = 0, g = 0, b = 0;
    // Each case is one sixth of the colour circle and names the two channels that are not the
    // weakest; the default is the last sixth, from 300 degrees up.
    switch (static_cast<int>(hue)) {
      case 0: r = c, g = x; break;
      case 1: r = x, g = c; break;
      case 2: g = c, b = x; break;
      case 3: g = x, b = c; break;
      case 4: r = x, b = c; break;
      default: r = c, b = x; break;
    }
    return model::Color{byte((r + m) * 255), byte((g + m) * 255), byte((b + m) * 255), byte(a * 255)};
  }
  return std::nullopt;
}

std::optional<model::Color> keyword(std::string_view lower_name) {
  // The binary search needs kNamed in ascending byte order; an entry put in the wrong place may
  // not be found, and may hide others.
  const auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), lower_name,
                                   [](const Named& n, std::string_view k) { return n.name < k; });
  // lower_bound gives the first name not less than the key, not a match: "blu" lands on "blue" and
  // is refused here.
  if (it == std::end(kNamed) || it->name != lower_name) return std::nullopt;
  return model::Color{static_cast<std::uint8_t>(it->rgb >> 16), static_cast<std::uint8_t>((it->rgb >> 8) & 0xff),
                      static_cast<std::uint8_t>(it->rgb & 0xff), 255};
}

// Runs over properties already filled from attributes, so a declaration here replaces the
// attribute of the same name, and a later declaration replaces an earlier one. Names outside
// kPresentation are stored as well; inherited_part drops them before they reach children.
void read_declarations(std::string_view text, Properties& into, const Properties& inherited) {
  const std::string plain = without_css_comments(text);
  std::string_view style = plain;
  while (true) {
    const std::size_t semi = style.find(';');
    const std::string_view piece = style.substr(0, semi);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = trim(piece.substr(0, colon)), value = trim(piece.substr(colon + 1));
      // The value is taken from the parent's list and not from into, which may already hold the
      // element's own attribute: fill="red" with style="fill: inherit" below a blue parent gives
      // blue. When the parent has no value, the entry is removed so that the default applies.
      if (value == "inherit") {
        if (const std::string* up = inherited.get(name)) into.set(name, *up);
        else into.erase(name);
      } else {
        into.set(name, value);
      }
    }
    // The test comes after the piece is handled, so a last declaration without a semicolon still
    // counts.
    if (semi == std::string_view::npos) break;
    style.remove_prefix(semi + 1);
  }
}

bool is_current_color(std::string_view v) { return lower(trim(v)) == "currentcolor"; }

bool paint_server(std::string_view name) {
  return name == "linearGradient" || name == "radialGradient" || name == "pattern";
}

// The paint of a fill or stroke value: currentColor is the color property;
// a reference to what is no paint server draws its fallback, or nothing.
std::optional<model::Color> paint_of(std::string_view value, const Properties& props, const IdIndex* ids) {
  // A reference to a real paint server skips the fallback and goes on to parse_paint, which knows
  // no url() and gives black. The same happens when ids is null, since nothing can then be looked
  // up.
  if (ids && value.substr(0, 4) == "url(") {
    const std::size_t close = value.find(')');
    if (close != std::string_view::npos) {
      std::string_view ref = trim(value.substr(4, close - 4));
      if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
        ref = ref.substr(1, ref.size() - 2);
      // Only a reference of the form #id is looked up; a lone "#" or a path to another file counts
      // as not found and so takes the fallback.
      const auto found = ref.size() > 1 && ref.front() == '#' ? ids->find(std::string(ref.substr(1))) : ids->end();
      if (found == ids->end() || !paint_server(found->second->local)) {
        const std::string_view fallback = trim(value.substr(close + 1));
        if (fallback.empty()) return std::nullopt;
        // Passing no ids keeps the fallback from being resolved as a further reference, so this
        // recursion goes one level deep at most. A fallback of currentColor still works, as props
        // is passed on.
        return paint_of(fallback, props, nullptr);
      }
    }
  }
  if (is_current_color(value)) {
    const std::string* color = props.get("color");
    // A color property that is itself currentColor has nothing to refer to, so it is treated like
    // a missing one.
    if (!color || is_current_color(*color)) return model::Color{0, 0, 0, 255};
    return parse_paint(*color);
  }
  return parse_paint(value);
}

// A missing or unknown value gives the butt cap, which is the SVG default.
model::StrokeCap cap_of(const std::string* v) {
  if (v && *v == "round") return model::StrokeCap::Round;
  if (v && *v == "square") return model::StrokeCap::Square;
  return model::StrokeCap::Butt;
}

// As with caps, whatever is not recognised takes the SVG default, here a miter join.
model::StrokeJoin join_of(const std::string* v) {
  if (v && *v == "round") return model::StrokeJoin::Round;
  if (v && *v == "bevel") return model::StrokeJoin::Bevel;
  return model::StrokeJoin::Miter;
}

}  // namespace

// Also used by the opacity lookup in svg.cpp, so that both readers of a style attribute split the
// same text.
std::string without_css_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = text.find("/*", pos);
    if (open == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    out += ' ';  // a comment parts the tokens on either side
    const std::size_t close = text.find("*/", open + 2);
    if (close == std::string_view::npos) return out;  // runs to the end
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

// style_from does not record the fill rule. Walker::visit asks here instead and reorients the
// subpaths of a filled path.
bool even_odd(const Properties& props) {
  const std::string* v = props.get("fill-rule");
  return v && *v == "evenodd";
}

// The pointer refers into entries, so a later set or erase on the same object may invalidate it.
const std::string* Properties::get(std::string_view name) const {
  for (const auto& [n, v] : entries)
    if (n == name) return &v;
  return nullptr;
}

// Replacing in place keeps names unique, which is what lets get stop at its first match.
void Properties::set(std::string_view name, std::string_view value) {
  for (auto& [n, v] : entries)
    if (n == name) {
      v = std::string(value);
      return;
    }
  entries.emplace_back(std::string(name), std::string(value));
}

// Once a name is erased, get returns null and the reader's default applies: black for fill, no
// paint for stroke.
void Properties::erase(std::string_view name) {
  std::erase_if(entries, [&](const auto& e) { return e.first == name; });
}

// Starts from everything in inherited, so callers should pass a list already cut by
// inherited_part; otherwise a parent's display or font-size would be taken as declared by this
// element.
Properties own_properties(const xml::Node& element, const Properties& inherited) {
  Properties p = inherited;
  for (std::string_view name : kPresentation) {
    const std::string* v = xml::attribute(element, name);
    if (!v) continue;
    const std::string_view t = trim(*v);
    // For display and font-size the inherited list normally has no entry, so "inherit" removes the
    // name. The parent's state still reaches the element through Context::displayed and the
    // frame's font size.
    if (t == "inherit") {
      if (const std::string* up = inherited.get(name)) p.set(name, *up);
      else p.erase(name);
    } else {
      p.set(name, t);
    }
  }
  // The style attribute must be read last, because it takes precedence over the presentation
  // attributes.
  if (const std::string* style = xml::attribute(element, "style")) read_declarations(*style, p, inherited);
  return p;
}

// Font size and display travel in Context instead. If font-size stayed in the list, a relative
// value would apply again at each level: 50% of 16 gives 8, and the child would then get 4.
Properties inherited_part(const Properties& own) {
  Properties out;
  for (const auto& [n, v] : own.entries)
    if (std::find(std::begin(kInherited), std::end(kInherited), n) != std::end(kInherited)) out.set(n, v);
  return out;
}

bool not_displayed(const Properties& own) {
  const std::string* d = own.get("display");
  return d && *d == "none";
}

// Visibility is inherited as a property, so a child can declare itself visible below a hidden
// parent. Display cannot be undone that way, since Context::displayed stays false for the whole
// subtree.
bool hidden(const Properties& props) {
  const std::string* v = props.get("visibility");
  return v && (*v == "hidden" || *v == "collapse");
}

// An absent fill means black while an absent stroke means none, as in SVG. The caller passes the
// element's own resolved properties, and ids may be null when references need not be resolved.
model::Style style_from(const Properties& props, const LengthFrame& frame, const IdIndex* ids) {
  model::Style style;
  const std::string* fill = props.get("fill");
  if (!fill) {
    style.fill = model::Fill{model::Color{0, 0, 0, 255}};
  } else if (*fill != "none") {
    if (auto c = paint_of(*fill, props, ids)) style.fill = model::Fill{with_opacity(*c, props.get("fill-opacity"))};
  }
  const std::string* stroke = props.get("stroke");
  if (stroke && *stroke != "none") {
    // Without a usable paint there is no stroke at all, and its width, dashes, cap and join are
    // not read.
    if (auto c = paint_of(*stroke, props, ids)) {
      model::Stroke s;
      s.color = with_opacity(*c, props.get("stroke-opacity"));
      s.width = 1.0;
      if (const std::string* w = props.get("stroke-width")) {
        // A width that cannot be read leaves the default of 1 in place.
        if (auto v = parse_length(*w, frame, Axis::Other)) s.width = *v;
      }
      // Items that are not lengths are skipped one by one, so the keyword none leaves the dash
      // list empty.
      if (const std::string* dash = props.get("stroke-dasharray"))
        for (std::string_view item : list_items(*dash))
          if (auto v = parse_length(item, frame, Axis::Other)) s.dash.push_back(*v);
      s.cap = cap_of(props.get("stroke-linecap"));
      s.join = join_of(props.get("stroke-linejoin"));
      style.stroke = std::move(s);
    }
  }
  return style;
}

// Both digits must be valid: 'a' and '5' give 10 * 16 + 5 = 165.
std::optional<std::uint8_t> hex_byte(char hi, char lo) {
  auto h = hex_digit(hi), l = hex_digit(lo);
  if (!h || !l) return std::nullopt;
  return static_cast<std::uint8_t>(*h * 16 + *l);
}

// Returns nothing for text without a leading "#", which lets parse_paint go on to the other
// notations.
std::optional<model::Color> parse_hex_color(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty() || t.front() != '#') return std::nullopt;
  std::string_view d = t.substr(1);
  // The fourth channel starts opaque and is overwritten only by the four-digit and eight-digit
  // forms.
  std::uint8_t ch[4] = {0, 0, 0, 255};
  if (d.size() == 3 || d.size() == 4) {
    for (std::size_t k = 0; k < d.size(); ++k) {
      auto v = hex_digit(d[k]);
      if (!v) return std::nullopt;
      // Multiplying by 17 doubles the digit, as the short form requires: 'c' is 12, and 12 * 17 =
      // 204 = 0xcc.
      ch[k] = static_cast<std::uint8_t>(*v * 17);
    }
    return model::Color{ch[0], ch[1], ch[2], ch[3]};
  }
  if (d.size() == 6 || d.size() == 8) {
    for (std::size_t k = 0; k < d.size() / 2; ++k) {
      auto v = hex_byte(d[2 * k], d[2 * k + 1]);
      if (!v) return std::nullopt;
      ch[k] = *v;
    }
    return model::Color{ch[0], ch[1], ch[2], ch[3]};
  }
  return std::nullopt;
}

// An empty result means that nothing is painted. It does not signal an error, since unreadable
// text gives a colour too.
std::optional<model::Color> parse_paint(std::string_view text) {
  std::string_view t = trim(text);
  // An ICC colour after the sRGB one is a print profile's; the sRGB one counts.
  if (const std::size_t icc = t.find("icc-color("); icc != std::string_view::npos && icc > 0) t = trim(t.substr(0, icc));
  if (auto c = parse_hex_color(t)) return c;
  const std::string name = lower(t);
  // These two must be caught before the last line, which would otherwise turn them into black.
  if (name == "none" || name == "transparent") return std::nullopt;
  if (auto c = keyword(name)) return c;
  if (auto c = functional(name)) return c;
  // Whatever no notation recognises is painted opaque black, including malformed hex, an unknown
  // keyword and a url() that paint_of passed on.
  return model::Color{0, 0, 0, 255};
}

// Reads the element on its own: nothing is inherited, lengths use a default frame, and url()
// references are not looked up.
model::Style parse_style(const xml::Node& element) { return style_from(own_properties(element, {}), {}, nullptr); }

}  // namespace svg
