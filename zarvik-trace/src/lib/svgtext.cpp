/*
 * Reads and edits SVG by plain text search, without an XML parser. Attribute lookups find the
 * value's position, which the getter slices out and the setter splices around. Wrapping replaces
 * the root element so that the document has the original image's size.
 */
#include "zarvik-trace/svgtext.h"

#include <algorithm>

#include "zarvik-core/svg/svgpath.h"

namespace zarvik_trace {
namespace {

// The leading space keeps a search for d from matching the end of id="...".
std::string needle(std::string_view name) { return " " + std::string(name) + "=\""; }

struct Span {
  std::size_t begin = 0, end = 0;  // the value, between the quotes
};

// Finds only double-quoted values with no space around the equals sign, and takes the first match.
std::optional<Span> find_value(std::string_view element, std::string_view name) {
  const std::string n = needle(name);
  std::size_t at = element.find(n);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t begin = at + n.size();
  std::size_t end = element.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return Span{begin, end};
}

}  // namespace

// The result points into element and must not outlive its text. An empty value is returned as an
// empty view, unlike a missing attribute.
std::optional<std::string_view> svg_attr(std::string_view element, std::string_view name) {
  auto s = find_value(element, name);
  if (!s) return std::nullopt;
  return element.substr(s->begin, s->end - s->begin);
}

// Adds the attribute before "/>" when it is absent, and returns an element that does not end that
// way unchanged. The value is inserted without escaping, so it must already be valid between
// double quotes.
std::string replace_svg_attr(std::string_view element, std::string_view name, std::string_view value) {
  if (auto s = find_value(element, name))
    return std::string(element.substr(0, s->begin)).append(value).append(element.substr(s->end));
  if (element.size() >= 2 && element.ends_with("/>"))
    return std::string(element.substr(0, element.size() - 2)).append(needle(name)).append(value).append("\"/>");
  return std::string(element);
}

std::string wrap_svg_document(std::string_view svg, std::uint32_t w, std::uint32_t h, std::uint32_t ow,
                              std::uint32_t oh) {
  const std::size_t open = svg.find("<svg");
  const std::size_t close = svg.rfind("</svg>");
  // Text without a complete root element is returned as it came.
  if (open == std::string_view::npos || close == std::string_view::npos) return std::string(svg);
  const std::size_t gt = svg.find('>', open);
  if (gt == std::string_view::npos || gt > close) return std::string(svg);
  // Keeps only what lies inside the root, dropping the old root tag and anything before it.
  const std::string_view content = svg.substr(gt + 1, close - gt - 1);
  const std::string sw = std::to_string(ow), sh = std::to_string(oh);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + sw + "\" height=\"" + sh +
                    "\" viewBox=\"0 0 " + sw + " " + sh + "\">\n";
  if (w == ow && h == oh) {
    out.append(content);
  } else {
    // Traced at 400 wide for an original of 1000, the content is scaled by 2.5. Each axis has its
    // own factor because the rounded sides may not keep the exact proportions.
    const double sx = static_cast<double>(ow) / std::max<double>(w, 1);
    const double sy = static_cast<double>(oh) / std::max<double>(h, 1);
    out += "<g transform=\"scale(" + svgpath::format_number(sx) + "," + svgpath::format_number(sy) + ")\">";
    out.append(content);
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace zarvik_trace
