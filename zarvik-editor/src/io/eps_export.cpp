/*
 * Writes a document as a one-page Encapsulated PostScript string. write_eps puts down the header,
 * a coordinate change and the optional background, then hands an EpsPainter to paint_document. The
 * painter appends to that same string, so its output lands between the header and the closing
 * grestore in the order it is called. to_eps first narrows the document to the chosen objects
 * through export_document.
 */
#include "zarvik-editor/io/eps_export.h"

#include <cmath>

#include "vector_paint.h"
#include "zarvik-editor/io/export_frame.h"

namespace exports {
namespace {

constexpr PathWords kEpsWords{"moveto", "lineto", "curveto", "closepath"};

class EpsPainter final : public PathPainter {
 public:
  explicit EpsPainter(std::string& out) : out_(out) {}

  void begin_object(double) override {}
  void end_object(double) override {}
  void fill(const curve::BezPath& path, const model::Color& color) override {
    out_ += "newpath\n";
    append_path(out_, path, kEpsWords);
    color_op(color);
    out_ += "fill\n";
  }
  void fill_and_stroke(const curve::BezPath& path, const model::Color& fill, const StrokeSettings& stroke) override {
    out_ += "newpath\n";
    append_path(out_, path, kEpsWords);
    color_op(fill);
    // PostScript's fill uses up the current path, so it runs inside gsave and grestore and leaves
    // the path for the stroke that follows.
    out_ += "gsave fill grestore\n";
    finish_stroke(stroke);
  }
  void stroke(const curve::BezPath& path, const StrokeSettings& stroke) override {
    out_ += "newpath\n";
    append_path(out_, path, kEpsWords);
    finish_stroke(stroke);
  }

 private:
  void color_op(const model::Color& c) {
    append_rgb(out_, c);
    out_ += " setrgbcolor\n";
  }
  void finish_stroke(const StrokeSettings& s) {
    color_op(s.color);
    append_dash(out_, s.dash);
    out_ += " setdash\n";
    append_fixed(out_, s.width, 4);
    out_ += " setlinewidth\n";
    const LineStyle want = LineStyle::of(s);
    // Cap and join stay in force in PostScript until changed, so they are written only when they
    // differ from the last stroke's. line_ must therefore mirror what the output has set.
    if (want.cap != line_.cap) out_ += std::to_string(want.cap) + " setlinecap\n";
    if (want.join != line_.join) out_ += std::to_string(want.join) + " setlinejoin\n";
    line_ = want;
    out_ += "stroke\n";
  }

  std::string& out_;
  LineStyle line_;
};

std::string whole_points(double px) {
  // Rounded up so that the whole-number box does not cut the page: 101 px is 75.75 pt and gives
  // 76.
  const double pt = std::ceil(px * 0.75);
  return fixed(std::isfinite(pt) ? pt : 0, 0);
}

}  // namespace

std::string write_eps(const model::Document& doc) {
  // Pixels become points and the y axis turns over. A height of 100 px gives a translate of 75 and
  // a scale of 0.75 by -0.75, so y = 0 lands at 75 pt and y = 100 at 0.
  std::string out = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + whole_points(doc.width) + " " +
                    whole_points(doc.height) + "\n%%HiResBoundingBox: 0 0 " + fixed(doc.width * 0.75, 4) + " " +
                    fixed(doc.height * 0.75, 4) +
                    "\n%%Creator: Korvantile\n%%Pages: 1\n%%EndComments\ngsave\n0 " + fixed(doc.height * 0.75, 4) +
                    " translate\n0.75 -0.75 scale\n";
  if (doc.background && doc.background->a != 0) {
    // Between comments our importer skips: every reader shows the page's
    // colour, and reading the file back gives no page-sized object.
    const std::string w = fixed(doc.width, 4), h = fixed(doc.height, 4);
    out += "%KV_BeginBackground\nnewpath\n0 0 moveto\n" + w + " 0 lineto\n" + w + " " + h + " lineto\n0 " + h +
           " lineto\nclosepath\n";
    append_rgb(out, *doc.background);
    out += " setrgbcolor\nfill\n%KV_EndBackground\n";
  }
  EpsPainter painter(out);
  paint_document(doc, painter);
  out += "grestore\nshowpage\n%%EOF\n";
  return out;
}

std::string to_eps(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  return write_eps(export_document(doc, ids));
}

}  // namespace exports
