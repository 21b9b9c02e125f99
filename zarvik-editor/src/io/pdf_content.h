#pragma once
// The content-stream interpreter: painting operators into painted paths.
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

struct PdfPageContext {
  const PdfFile* file = nullptr;
  const std::set<std::uint32_t>* hidden_groups = nullptr;
  ImportBudget* budget = nullptr;
};

inline constexpr long kMaxOperatorsPerPage = 4000000;

// Whether an /OC value (a group reference or a membership dictionary) is off.
bool hidden_content(const PdfFile& file, const std::set<std::uint32_t>& off, const PdfValue& oc);

// Paints `content` with `resources` from the initial matrix `ctm`.
std::vector<PaintedPath> interpret_page(const PdfPageContext& ctx, std::string_view content,
                                        const PdfDict* resources, const Matrix& ctm);

}  // namespace imports
