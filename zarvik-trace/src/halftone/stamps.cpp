/*
 * Supplies stamp outlines from text or imported SVG and brings them to a common size.
 * stamp_outlines picks the source and returns outlines in their own coordinates; unit_stamps is a
 * separate later step that centres and scales them, so it must run before they are placed by cell
 * size. Text gives one outline per character, while each SVG gives one joined outline.
 */
#include "zarvik-trace/halftone/stamps.h"

#include <cmath>

#include "zarvik-core/base/unicode.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-fonts/layout.h"

namespace halftone {
namespace {

// The next code point of UTF-8 text; an ill-formed byte stands for itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // The caller must keep i below s.size(). The lead byte sets the length, and i advances by at
  // least one on every path, so a loop over the text ends.
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
  if (i + len > s.size() || !unicode::is_valid_utf8(s.substr(i, len))) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For the bytes C3 A9, len is 2, the lead
  // gives 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

kv::Result<std::vector<curve::BezPath>> text_outlines(const StampSource& source) {
  if (unicode::is_blank(source.family)) return kv::fail("choose a font for the text stamp");
  zarvik_fonts::ShapeParams req;
  req.family = source.family;
  req.size = 100;
  req.weight = source.weight == 0 ? 400 : source.weight;
  req.italic = source.italic;
  std::vector<curve::BezPath> out;
  const std::string_view text = source.text;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t cp = next_code_point(text, i);
    if (unicode::is_white_space(cp)) continue;
    // Each character is shaped alone, so neighbours do not affect its outline. The nominal size of
    // 100 does not matter once unit_stamp has rescaled it.
    KV_TRY(std::string data, zarvik_fonts::text_path_data(text.substr(start, i - start), req, std::nullopt, 0));
    auto path = svgpath::parse(data);
    // A character whose path is empty or cannot be parsed is left out without failing the rest.
    if (path && !path.value().empty()) out.push_back(std::move(path).value());
  }
  return out;
}

kv::Result<std::vector<curve::BezPath>> custom_outlines(const StampSource& source) {
  std::vector<curve::BezPath> out;
  for (const std::string& text : source.svgs) {
    if (unicode::is_blank(text)) continue;
    auto doc = svg::import_svg(text);
    // Blank entries are skipped, but one unreadable SVG fails the whole request.
    if (!doc) return kv::fail("could not read the selected objects: " + doc.message());
    curve::BezPath joined;
    for (const auto& layer : doc.value().layers)
      for (const auto& object : layer.objects)
        if (object.visible) joined.append(object_paths::world_path(object));
    if (!joined.empty()) out.push_back(std::move(joined));
  }
  return out;
}

}  // namespace

kv::Result<std::vector<curve::BezPath>> stamp_outlines(StampShape stamp, const StampSource& source) {
  switch (stamp) {
    case StampShape::text: return text_outlines(source);
    case StampShape::custom: return custom_outlines(source);
    default: return std::vector<curve::BezPath>{};
  }
}

std::optional<curve::BezPath> unit_stamp(const curve::BezPath& outline) {
  if (outline.empty()) return std::nullopt;
  const curve::Rect box = curve::bounding_box(outline).value_or(curve::Rect{});
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const double size = std::isnan(h) ? w : std::max(w, h);
  // Written as a negation so that a NaN size is refused too; this guards the division below. A
  // flat line still passes, because size is the longer side.
  if (!(size > 1e-9) || !std::isfinite(size)) return std::nullopt;
  const double s = 1 / size;
  // Moves the box centre to the origin and makes the longer side 1. A box from (10, 0) to (30, 10)
  // has s = 0.05 and shifts of -1 and -0.25, so it spans -0.5 to 0.5 by -0.25 to 0.25.
  const curve::Affine m{s, 0, 0, s, s * (-0.5 * (box.x0 + box.x1)), s * (-0.5 * (box.y0 + box.y1))};
  return curve::transformed(outline, m);
}

// Unusable outlines are dropped, so the result can be shorter than the input or empty, and indices
// need not match.
std::vector<curve::BezPath> unit_stamps(const std::vector<curve::BezPath>& outlines) {
  std::vector<curve::BezPath> out;
  for (const auto& o : outlines)
    if (auto u = unit_stamp(o)) out.push_back(std::move(*u));
  return out;
}

}  // namespace halftone
