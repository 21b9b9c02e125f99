/*
 * Turns a text request into SVG path data or a whole SVG document. The request functions check the
 * text length first, then convert the request's alignment and shaping parameters. Plain text is
 * shaped into lines and each glyph outline is shifted to its line's place; arc and path layouts go
 * through the baseline functions instead, and a distortion may follow. Element counts are checked
 * against one limit after shaping or placing and again after distorting, before any text is
 * written out.
 */
#include "zarvik-fonts/layout.h"

#include <variant>

#include "zarvik-core/geom/distort.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-fonts/baseline.h"

namespace zarvik_fonts {
namespace {

// An explicit leading is an absolute distance, not a factor: without one, size 10 gives 12.
double line_height(const ShapeParams& params, std::optional<double> leading) {
  return leading ? *leading : 1.2 * params.size;
}

// Lines align against the widest line of the block: with a block width of 100, a line of 60 shifts
// by 0, 20 or 40.
double line_shift(const ShapedText& text, const ShapedLine& line, std::uint8_t align) {
  if (align == 0) return 0;
  if (align == 1) return (text.width - line.width) * 0.5;
  return text.width - line.width;
}

// Appends the path moved by (dx, dy) to `out`.
void append_translated(curve::BezPath& out, const curve::BezPath& path, double dx, double dy) {
  // Each element is taken by value, so the shaped glyph itself stays unchanged.
  for (curve::PathEl el : path.els) {
    for (int i = 0; i < el.point_count(); ++i) {
      auto& p = el.p[static_cast<std::size_t>(i)];
      p = {p.x + dx, p.y + dy};
    }
    out.push(el);
  }
}

// Calls f(outline, dx, dy) for every glyph of the block with an outline, in order.
template <class F>
void for_each_placed_glyph(const ShapedText& shaped, const ShapeParams& params, double height, std::uint8_t align,
                           F&& f) {
  for (std::size_t i = 0; i < shaped.lines.size(); ++i) {
    const ShapedLine& line = shaped.lines[i];
    const double dx = line_shift(shaped, line, align);
    // The first baseline lies one font size below the top, later ones a line height apart: size 10
    // and height 12 give 10, 22, 34.
    const double dy = static_cast<double>(i) * height + params.size;
    for (const ShapedGlyph& glyph : line.glyphs)
      if (!glyph.outline.empty()) f(glyph.outline, dx, dy);
  }
}

// Outline coordinates leave with a thousandth of a unit: far finer than any
// cutter or pen moves, and a glyph's scaled font units would otherwise carry
// up to seventeen digits each.
constexpr int outline_places = 3;

std::string svg_data(const curve::BezPath& path) { return path::svg_data_of(path, outline_places); }

// Lets callers test the limit and reserve exactly before any outline is copied.
std::size_t outline_elements(const ShapedText& shaped) {
  std::size_t elements = 0;
  for (const ShapedLine& line : shaped.lines)
    for (const ShapedGlyph& glyph : line.glyphs) elements += glyph.outline.els.size();
  return elements;
}

kv::Status check_text_length(std::string_view text) {
  std::size_t chars = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
  // once. Line feeds count too.
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (chars > max_text_chars) return kv::fail(text_too_long);
  return {};
}

}  // namespace

// Requests say "right" where layouts say "end"; both become 2. Any other word falls back to 0, so
// the two functions are not interchangeable.
std::uint8_t request_align_code(std::string_view align) {
  if (align == "center") return 1;
  if (align == "right") return 2;
  return 0;
}

std::uint8_t layout_align_code(std::string_view align) {
  if (align == "center") return 1;
  if (align == "end") return 2;
  return 0;
}

kv::Result<curve::BezPath> layout_text(std::string_view text, const ShapeParams& params,
                                       std::optional<double> leading, std::uint8_t align) {
  const double height = line_height(params, leading);
  KV_TRY(ShapedText shaped, shape_lines(text, params));
  const std::size_t elements = outline_elements(shaped);
  if (elements > max_outline_elements) return kv::fail(outlines_too_large);
  curve::BezPath out;
  out.els.reserve(elements);
  for_each_placed_glyph(shaped, params, height, align,
                        [&](const curve::BezPath& g, double dx, double dy) { append_translated(out, g, dx, dy); });
  return out;
}

kv::Result<std::string> text_path_data(std::string_view text, const ShapeParams& params,
                                       std::optional<double> leading, std::uint8_t align) {
  KV_TRY(curve::BezPath path, layout_text(text, params, leading, align));
  return svg_data(path);
}

kv::Result<std::string> text_svg_document(std::string_view text, const ShapeParams& params,
                                          std::optional<double> leading, std::uint8_t align) {
  const double height = line_height(params, leading);
  KV_TRY(ShapedText shaped, shape_lines(text, params));
  if (outline_elements(shaped) > max_outline_elements) return kv::fail(outlines_too_large);
  std::string body;
  curve::BezPath placed;
  for_each_placed_glyph(shaped, params, height, align, [&](const curve::BezPath& g, double dx, double dy) {
    // One buffer serves all glyphs; clearing it keeps its capacity.
    placed.els.clear();
    append_translated(placed, g, dx, dy);
    const model::VectorPath p = path::from_bezpath(placed);
    // A glyph whose converted path is empty adds no element to the document.
    if (path::is_empty(p)) return;
    body += "  <path d=\"";
    path::append_svg_data(body, p, outline_places);
    body += "\" fill=\"#000000\"/>\n";
  });
  // Text without width, such as an empty string, still gets a page one font size wide.
  const double W = shaped.width > 0 ? shaped.width : params.size;
  const double lines = shaped.lines.empty() ? 0.0 : static_cast<double>(shaped.lines.size() - 1);
  // Three lines of height 12 at size 10 give 12 * 2 + 10 = 34.
  const double H = height * lines + params.size;
  // The same two numbers serve the page size and the viewBox, so one user unit stays one outline
  // unit.
  const std::string w = svgpath::format_number(W), h = svgpath::format_number(H);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">\n" + body + "</svg>\n";
}

kv::Result<std::string> text_outline_paths(std::string_view text, const ShapeParams& params,
                                           std::optional<double> leading, std::uint8_t align,
                                           const model::TextLayout& layout, const model::TextDistort& distortion) {
  kv::Result<curve::BezPath> laid = std::visit(
      [&](const auto& l) -> kv::Result<curve::BezPath> {
        using L = std::decay_t<decltype(l)>;
        // Arc and path layouts bring their own alignment and ignore `leading` and `align`. The
        // arc's flip already shapes its baseline, which still runs left to right, so the placement
        // must not flip again; a path is used as given and is flipped in the placement.
        if constexpr (std::is_same_v<L, model::TextLayout::Arc>)
          return text_on_arc(text, params, l.radius, l.sweep_deg, l.flip,
                             BaselinePlacement{l.offset, layout_align_code(l.align), false});
        else if constexpr (std::is_same_v<L, model::TextLayout::Path>)
          return text_on_path(text, params, l.d, BaselinePlacement{l.offset, layout_align_code(l.align), l.flip});
        else
          return layout_text(text, params, leading, align);
      },
      layout.value);
  if (!laid) return laid.error();
  // Tested before distorting, so that an oversized outline never enters that step. layout_text has
  // its own test, but the baseline layouts do not.
  if (laid->els.size() > max_outline_elements) return kv::fail(outlines_too_large);
  if (std::holds_alternative<model::TextDistort::None>(distortion.value)) return svg_data(*laid);
  KV_TRY(curve::BezPath distorted, distort::apply_distort(distortion, *laid));
  // Tested again because a distortion may return more elements than it was given.
  if (distorted.els.size() > max_outline_elements) return kv::fail(outlines_too_large);
  return svg_data(distorted);
}

kv::Result<std::string> text_outline(const TextReq& req, const std::optional<model::TextLayout>& layout,
                                     const std::optional<model::TextDistort>& distortion) {
  // Runs before the family is resolved or a glyph shaped, so overlong text costs no font work.
  KV_CHECK(check_text_length(req.text));
  return text_outline_paths(req.text, shape_params(req), req.leading, request_align_code(req.align),
                            layout.value_or(model::TextLayout{}), distortion.value_or(model::TextDistort{}));
}

kv::Result<std::string> text_to_paths(const TextReq& req) {
  KV_CHECK(check_text_length(req.text));
  return text_svg_document(req.text, shape_params(req), req.leading, request_align_code(req.align));
}

}  // namespace zarvik_fonts
