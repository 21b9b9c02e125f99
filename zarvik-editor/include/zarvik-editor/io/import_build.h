#pragma once
// The painted paths that the PDF and PostScript readers record, and the one
// builder that turns them into a document.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"

namespace imports {

struct Pt {
  double x = 0.0;
  double y = 0.0;
};

// Points already in page space (points, y up).
struct PathElem {
  enum Kind { Move, Line, Curve, Close } kind = Move;
  Pt a, b, c;  // Move/Line: a; Curve: controls a, b and end c
};

struct PaintedPath {
  std::vector<PathElem> elems;
  std::optional<model::Color> fill;  // opaque
  bool even_odd = false;
  std::optional<model::Color> stroke;
  double width = 1.0;  // page space
  std::vector<double> dash;
  model::StrokeCap cap = model::StrokeCap::Butt;
  model::StrokeJoin join = model::StrokeJoin::Miter;
  double opacity = 1.0;
};

// The elements a painted path is counted at against the import's budget:
// its elements and dash entries, and each subpath once more, as a subpath
// becomes a record of its own around its anchors.
inline std::size_t budget_elements(const std::vector<PathElem>& elems, std::size_t dashes) {
  std::size_t n = elems.size() + dashes;
  for (const PathElem& e : elems) n += e.kind == PathElem::Move;
  return n;
}

struct Box {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// The document of one page; the error names `format` ("pdf", "eps", "ai").
kv::Result<model::Document> build_document(const std::vector<PaintedPath>& paths,
                                           std::optional<Box> box, std::string_view format);

// Marks every object of `doc` as imported from the given file.
void set_origins(model::Document& doc, std::string_view format,
                 const std::optional<std::string>& source, std::string_view hash);

// One component 0..1 (not finite: 0) as a byte, rounded half away from zero.
std::uint8_t to_byte(double v);
// Opaque colours from components 0..1 (clamped; not finite: 0).
model::Color rgb_color(double r, double g, double b);
model::Color cmyk_color(double c, double m, double y, double k);

}  // namespace imports
