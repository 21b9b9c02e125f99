#pragma once
// The content-stream interpreter: painting operators into painted paths.
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "pdf_objects.h"
#include "zarvik-editor/io/import_budget.h"
#include "zarvik-editor/io/import_build.h"

namespace imports {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  // this first, then `m`
  Matrix then(const Matrix& m) const {
    return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
            e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
  }
};

// Every saved state and painted stroke copies the dash pattern: a longer one
// is cut to the entries any real pattern has.
inline constexpr std::size_t kMaxDashEntries = 64;

// What painting takes from the graphics state, in PDF and PostScript alike.
struct PaintState {
  std::optional<model::Color> fill = model::Color{0, 0, 0, 255};
  std::optional<model::Color> stroke = model::Color{0, 0, 0, 255};
  double width = 1;
  model::StrokeCap cap = model::StrokeCap::Butt;
  model::StrokeJoin join = model::StrokeJoin::Miter;
  std::vector<double> dash;
};

// Line cap 1 round, 2 square, else butt; join 1 round, 2 bevel, else miter.
inline model::StrokeCap cap_of(double v) {
  return v == 1 ? model::StrokeCap::Round : v == 2 ? model::StrokeCap::Square : model::StrokeCap::Butt;
}
inline model::StrokeJoin join_of(double v) {
  return v == 1 ? model::StrokeJoin::Round : v == 2 ? model::StrokeJoin::Bevel : model::StrokeJoin::Miter;
}

struct PdfPageContext {
  const PdfFile* file = nullptr;
  const std::set<std::uint32_t>* hidden_groups = nullptr;
  ImportBudget* budget = nullptr;
};

inline constexpr long kMaxOperatorsPerPage = 4000000;
// Operands are values of their own: an array or dictionary operand keeps at
// most this many entries (the rest are read and dropped).
inline constexpr std::size_t kMaxContentItems = 4096;

// Whether an /OC value (a group reference or a membership dictionary) is off.
bool hidden_content(const PdfFile& file, const std::set<std::uint32_t>& off, const PdfValue& oc);

// Paints a page's content streams with `resources` from the initial matrix
// `ctm`. They read as one content joined by line breaks (the format lets a
// page split its content anywhere between tokens), yet only one is decoded
// at a time.
std::vector<PaintedPath> interpret_page(const PdfPageContext& ctx, const std::vector<const PdfValue*>& streams,
                                        const PdfDict* resources, const Matrix& ctm);

}  // namespace imports
