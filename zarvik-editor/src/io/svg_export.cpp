/*
 * Writes a document, a selection or a square window of it as SVG text, appended piece by piece to
 * one string. The entry points open the root element and walk the written objects; each object is
 * resolved to its paint by object_paint and then written either as a clipped image or as a stack
 * of paths. Paths stay in object coordinates and carry the transform as a matrix attribute, with
 * the dpi scale folded into it. Elements written later cover earlier ones, so the order of the
 * writes is the paint order.
 */
#include "zarvik-editor/io/svg_export.h"

#include <cmath>
#include <unordered_set>

#include "zarvik-core/geom/path.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-editor/editor/report.h"
#include "zarvik-editor/io/export_frame.h"

namespace exports {
namespace {

constexpr double kMinHatchDeterminant = 1e-12;

void num(std::string& out, double v) { svgpath::append_number(out, v); }

// The value is escaped but the name is not, so names have to be plain attribute names.
void attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += report::escape(value);
  out += '"';
}

void attr_num(std::string& out, std::string_view name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  num(out, v);
  out += '"';
}

// Writes six hex digits without alpha, which attr_alpha adds as a separate attribute: 18, 160, 255
// gives #12a0ff.
void attr_color(std::string& out, std::string_view name, const model::Color& c) {
  static constexpr char kHex[] = "0123456789abcdef";
  char text[8] = {'#'};
  const std::uint8_t ch[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kHex[ch[i] >> 4];
    text[2 + 2 * i] = kHex[ch[i] & 15];
  }
  attr(out, name, std::string_view(text, 7));
}

// Full alpha is left out because SVG opacities default to 1; 51 is written as 0.2.
void attr_alpha(std::string& out, std::string_view name, const model::Color& c) {
  if (c.a != 255) attr_num(out, name, c.a / 255.0);
}

void attr_transform(std::string& out, const model::Transform& t) {
  out += " transform=\"matrix(";
  for (std::size_t i = 0; i < 6; ++i) {
    if (i) out += ',';
    num(out, t[i]);
  }
  out += ")\"";
}

// Butt caps and miter joins are the SVG defaults, so they are not written.
void stroke_attrs(std::string& out, const EffectiveStroke& s) {
  attr_color(out, "stroke", s.color);
  attr_num(out, "stroke-width", s.width);
  attr_alpha(out, "stroke-opacity", s.color);
  if (s.cap == model::StrokeCap::Round) attr(out, "stroke-linecap", "round");
  if (s.cap == model::StrokeCap::Square) attr(out, "stroke-linecap", "square");
  if (s.join == model::StrokeJoin::Round) attr(out, "stroke-linejoin", "round");
  if (s.join == model::StrokeJoin::Bevel) attr(out, "stroke-linejoin", "bevel");
  bool dashed = false;
  // An empty or all-zero list means a solid line. One positive entry is enough to write the whole
  // list, zeros included, since the zeros hold their place in the pattern.
  for (double v : s.dash) dashed = dashed || v > 0;
  if (!dashed) return;
  out += " stroke-dasharray=\"";
  for (std::size_t i = 0; i < s.dash.size(); ++i) {
    if (i) out += ' ';
    num(out, s.dash[i]);
  }
  out += '"';
}

// Leaves the element open: the caller adds the paint attributes and then kEnd.
void open_path(std::string& out, const std::string& d, const model::Transform& t) {
  out += "  <path";
  attr(out, "d", d);
  attr_transform(out, t);
}

void fill_attrs(std::string& out, const model::Color& c) {
  attr_color(out, "fill", c);
  attr_alpha(out, "fill-opacity", c);
}

constexpr std::string_view kEnd = "/>\n";

// The crop outline has no transform of its own. A clip path is read in the coordinates of the
// element that refers to it, so the image's matrix moves picture and crop together.
void write_image(std::string& out, const model::Object& o, const ObjectPaint& p, const model::Transform& t) {
  const std::string d = path::to_svg_data(p.outline);
  const std::string clip = "kv-crop-" + std::to_string(o.id);
  out += "  <clipPath";
  attr(out, "id", clip);
  out += "><path";
  attr(out, "d", d);
  out += "/></clipPath>\n  <image";
  attr(out, "href", o.image->href);
  attr_num(out, "width", o.image->width);
  attr_num(out, "height", o.image->height);
  attr(out, "clip-path", "url(#" + clip + ")");
  attr_transform(out, t);
  out += kEnd;
  // An SVG image element takes no stroke, so the border is a second path over the picture, along
  // the crop outline.
  if (o.style.stroke && p.stroke) {
    open_path(out, d, t);
    attr(out, "fill", "none");
    stroke_attrs(out, *p.stroke);
    out += kEnd;
  }
}

void write_shape(std::string& out, const model::Object& o, const ObjectPaint& p, const model::Transform& t) {
  for (const model::VectorPath& piece : p.shadow_pieces) {
    open_path(out, path::to_svg_data(piece), t);
    fill_attrs(out, *p.shadow_color);
    attr(out, "stroke", "none");
    out += kEnd;
  }
  const std::string outline = path::to_svg_data(p.outline);
  bool region_is_outline = false;
  if (p.fill_region) {
    std::string region = path::to_svg_data(*p.fill_region);
    // The fill region is compared with the outline as written text. When they match, one path
    // carries fill and stroke; otherwise the region becomes its own path underneath and the
    // outline is written with no fill.
    region_is_outline = region == outline;
    if (!region_is_outline) {
      open_path(out, region, t);
      fill_attrs(out, *p.fill_color);
      attr(out, "stroke", "none");
      out += kEnd;
    }
  }
  open_path(out, outline, t);
  if (region_is_outline) {
    fill_attrs(out, *p.fill_color);
  } else {
    attr(out, "fill", "none");
  }
  // The outline carries the stroke only when no profile or aligned path stands in for it. If both
  // exist the profile wins, as the conditions below show.
  if (p.stroke && !p.profile_outline && !p.aligned_stroke) {
    stroke_attrs(out, *p.stroke);
  } else {
    attr(out, "stroke", "none");
  }
  out += kEnd;
  if (p.aligned_stroke && p.stroke && !p.profile_outline) {
    open_path(out, path::to_svg_data(*p.aligned_stroke), t);
    attr(out, "fill", "none");
    stroke_attrs(out, *p.stroke);
    out += kEnd;
  }
  if (p.profile_outline && p.stroke) {
    open_path(out, path::to_svg_data(*p.profile_outline), t);
    // A profile outline is the area the stroke covers, so it is filled with the stroke colour.
    fill_attrs(out, p.stroke->color);
    attr(out, "stroke", "none");
    out += kEnd;
  }
  if (p.hatch) {
    const model::Transform& m = o.transform;
    const double det = m[0] * m[3] - m[1] * m[2];
    // Hatch lines lie in document coordinates, but the path is written under the object's matrix.
    // They are first taken back through the inverse, which a nearly flat transform does not have,
    // so such an object gets no hatch.
    if (std::isfinite(det) && std::fabs(det) >= kMinHatchDeterminant) {
      model::VectorPath local = p.hatch_lines;
      path::apply_affine(local, curve::inverse({m[0], m[1], m[2], m[3], m[4], m[5]}));
      const double root = std::sqrt(std::fabs(det));
      // Dividing by the root of the determinant cancels the scale of the matrix. An object doubled
      // on both axes has determinant 4 and root 2, so a width of 3 is written as 1.5 and drawn as
      // 3.
      const double w = std::isfinite(root) && root > kMinScaleRoot ? p.hatch->width / root : p.hatch->width;
      open_path(out, path::to_svg_data(local), t);
      attr(out, "fill", "none");
      attr_color(out, "stroke", p.hatch->color);
      attr_num(out, "stroke-width", w);
      attr_alpha(out, "stroke-opacity", p.hatch->color);
      out += kEnd;
    }
  }
}

void write_object(std::string& out, const model::Object& o, double scale) {
  const ObjectPaint p = object_paint(o);
  model::Transform t = o.transform;
  // All six entries are scaled, the offsets too, which equals scaling after the object's own
  // transform. At scale 2 an offset of 10, 20 becomes 20, 40.
  if (scale != 1.0)
    for (double& v : t) v *= scale;
  const double opacity = clamp_opacity(o.opacity);
  // Opacity goes on a group so that shadow, fill and stroke fade as one picture; set on each path,
  // the lower ones would show through.
  if (opacity < 1) {
    out += "  <g";
    attr_num(out, "opacity", opacity);
    out += ">\n";
  }
  if (o.image) {
    write_image(out, o, p, t);
  } else {
    write_shape(out, o, p, t);
  }
  if (opacity < 1) out += "  </g>\n";
}

void open_root(std::string& out, double dpi, std::string_view width, std::string_view height, std::string_view box) {
  out += "<svg";
  attr(out, "xmlns", "http://www.w3.org/2000/svg");
  attr_num(out, "data-kv-dpi", dpi);
  attr(out, "width", width);
  attr(out, "height", height);
  attr(out, "viewBox", box);
  out += ">\n";
}

// Physical sizes come from the unscaled pixels at 96 to the inch, rounded to four decimals: 100 px
// gives 1.0417in or 26.4583mm. The scaled extent is used only when there is no unit.
std::string size_text(double px, SvgUnit unit, double extent) {
  switch (unit) {
    case SvgUnit::None: return svgpath::format_number(extent);
    case SvgUnit::In: return svgpath::format_number(std::round(px / 96 * 10000) / 10000) + "in";
    case SvgUnit::Mm: return svgpath::format_number(std::round(px / 96 * 25.4 * 10000) / 10000) + "mm";
  }
  return {};
}

}  // namespace

std::string write_svg(const model::Document& doc, const SvgWriteOptions& options) {
  // A dpi that is zero, negative or not finite falls back to 96, where sizes and transforms pass
  // through without any arithmetic.
  const double dpi = std::isfinite(options.dpi) && options.dpi > 0 ? options.dpi : 96.0;
  const double scale = dpi == 96.0 ? 1.0 : dpi / 96.0;
  const double w = dpi == 96.0 ? doc.width : doc.width * dpi / 96.0;
  const double h = dpi == 96.0 ? doc.height : doc.height * dpi / 96.0;
  std::string out;
  open_root(out, dpi, size_text(doc.width, options.unit, w), size_text(doc.height, options.unit, h),
            "0 0 " + svgpath::format_number(w) + " " + svgpath::format_number(h));
  if (options.background && doc.background && doc.background->a != 0) {
    out += "  <rect";
    attr(out, "data-kv-background", "1");
    attr(out, "x", "0");
    attr(out, "y", "0");
    attr_num(out, "width", w);
    attr_num(out, "height", h);
    fill_attrs(out, *doc.background);
    out += kEnd;
  }
  for_each_written(doc, [&](const model::Object& o) { write_object(out, o, scale); });
  out += "</svg>\n";
  return out;
}

std::string to_svg(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  // When selection_document yields nothing, the whole document is written instead.
  if (auto sel = selection_document(doc, ids)) return write_svg(*sel, {});
  return write_svg(doc, {});
}

std::string to_svg_region(const model::Document& doc, const std::vector<std::uint64_t>& ids, double x, double y,
                          double size) {
  // Written as a negated test so that NaN also falls back to 1, since the view box needs a
  // positive size.
  if (!(std::isfinite(size) && size > 0)) size = 1;
  const std::string s = svgpath::format_number(size);
  std::string box = svgpath::format_number(x) + " " + svgpath::format_number(y) + " " + s + " " + s;
  std::string out;
  open_root(out, 96, s, s, box);
  const std::unordered_set<std::uint64_t> wanted(ids.begin(), ids.end());
  for_each_written(doc, [&](const model::Object& o) {
    // An empty id list means no filter. Objects keep their document coordinates; the view box
    // alone picks the window.
    if (wanted.empty() || wanted.contains(o.id)) write_object(out, o, 1.0);
  });
  out += "</svg>\n";
  return out;
}

}  // namespace exports
