// The shape envelope of text distortion, next to the warps in distort.h.
#include <algorithm>
#include <cmath>
#include <limits>

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/distort.h"
#include "zarvik-core/svg/svgpath.h"

namespace distort {
namespace {

using curve::Point;

// Column positions are inset by this fraction of the width at both ends, so the first and last
// columns sit just inside the shape's box, not on its extreme edge.
constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

double column_x(const EnvelopeProfile& p, int i) {
  return p.x0 + p.width * (kEps + (1 - 2 * kEps) * i / static_cast<double>(kColumns));
}

// Inverse of column_x, giving a fractional column. The result is not limited to 0..kColumns, so
// callers must clamp it before using it as an index.
double column_of(const EnvelopeProfile& p, double x) {
  return ((x - p.x0) / p.width - kEps) / (1 - 2 * kEps) * kColumns;
}

// Runs of columns no edge reached take values from their finite neighbours.
void fill_gaps(std::array<double, kColumns + 1>& a) {
  const int n = kColumns + 1;
  int i = 0;
  while (i < n) {
    if (std::isfinite(a[i])) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && !std::isfinite(a[j])) ++j;
    bool before = i > 0, after = j < n;
    // Interior gaps are interpolated: with 2 before and 10 after a run of three, the run becomes
    // 4, 6, 8. Runs at either end copy the one neighbour they have, and an array with no finite
    // value is left as it was.
    if (before && after) {
      double lo = a[i - 1], hi = a[j];
      int k = j - i;
      for (int q = 1; q <= k; ++q) a[i + q - 1] = lo + (hi - lo) * q / (k + 1);
    } else if (after) {
      for (int q = i; q < j; ++q) a[q] = a[j];
    } else if (before) {
      for (int q = i; q < j; ++q) a[q] = a[i - 1];
    }
    i = j;
  }
}

}  // namespace

EnvelopeProfile make_profile(double x0, double width) {
  EnvelopeProfile p;
  // The infinities let the first edge win each min and max in add_edge, and mark untouched columns
  // for fill_gaps.
  p.upper.fill(kInf);
  p.lower.fill(-kInf);
  p.x0 = x0;
  p.width = width;
  return p;
}

void add_edge(EnvelopeProfile& p, Point a, Point b) {
  Point e1 = a, e2 = b;
  // Written as a negation so that a NaN x also takes this path; the range tests below then reject
  // the edge.
  if (!(a.x <= b.x)) std::swap(e1, e2);
  // Clamping happens in double, before the cast to int, so a far-off end cannot overflow. An edge
  // from column 2.3 to 5.8 updates columns 3, 4 and 5; one from 2.3 to 2.8 has lo 3 above hi 2 and
  // updates none.
  double hi_f = std::min(std::floor(column_of(p, e2.x)), static_cast<double>(kColumns));
  if (!(hi_f >= 0)) return;
  double lo_f = std::max(std::ceil(column_of(p, e1.x)), 0.0);
  if (!(hi_f >= lo_f)) return;
  int lo = static_cast<int>(lo_f), hi = static_cast<int>(hi_f);
  for (int i = lo; i <= hi; ++i) {
    double top, bottom;
    if (e2.x > e1.x) {
      // The clamp absorbs rounding between column_of and column_x, which could otherwise
      // extrapolate past the edge's ends.
      double s = std::clamp((column_x(p, i) - e1.x) / (e2.x - e1.x), 0.0, 1.0);
      top = bottom = e1.y + s * (e2.y - e1.y);
    } else {
      top = std::min(e1.y, e2.y);
      bottom = std::max(e1.y, e2.y);
    }
    if (!std::isnan(top)) p.upper[i] = std::min(p.upper[i], top);
    if (!std::isnan(bottom)) p.lower[i] = std::max(p.lower[i], bottom);
  }
}

// Needs a box with non-zero width and height and a profile already filled with finite values. With
// m = 0.1 the text's left, middle and right land at u = 0.1, 0.5 and 0.9; its top goes to the
// upper curve and its bottom to the lower one.
Point envelope_point(const EnvelopeProfile& p, const curve::Rect& box, double m, Point pt) {
  double u = m + (1 - 2 * m) * (pt.x - box.x0) / box.width();
  double c = std::clamp(kColumns * u, 0.0, static_cast<double>(kColumns));
  // Capping at kColumns - 1 keeps i + 1 in range; at the right end f becomes 1 instead.
  int i = std::min(static_cast<int>(std::floor(c)), kColumns - 1);
  double f = c - i;
  double top = p.upper[i] + f * (p.upper[i + 1] - p.upper[i]);
  double bottom = p.lower[i] + f * (p.lower[i + 1] - p.lower[i]);
  return {p.x0 + u * p.width, top + (bottom - top) * (pt.y - box.y0) / box.height()};
}

curve::BezPath envelope(const curve::BezPath& text, const curve::BezPath& shape, double margin) {
  auto tbox = curve::bounding_box(text);
  auto ebox = curve::bounding_box(shape);
  if (!ebox || !(ebox->width() > 0) || !(ebox->height() > 0)) return text;
  const double EW = ebox->width(), EH = ebox->height();
  EnvelopeProfile prof = make_profile(ebox->x0, EW);

  const double accuracy = std::max(0.0001 * std::hypot(EW, EH), 0.000001);
  const curve::BezPath flat = curve::flatten(shape, accuracy);
  Point start{0, 0}, last{0, 0};
  bool any = false;
  for (const auto& el : flat.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        // Subpaths left open are closed here, or after the loop for the last one, so the profile
        // sees whole outlines. After an explicit close this adds a zero-length edge, which changes
        // nothing.
        if (any) add_edge(prof, last, start);
        start = last = el.p[0];
        any = true;
        break;
      case curve::ElKind::close:
        add_edge(prof, last, start);
        last = start;
        break;
      default: {
        // Flattening leaves lines only; the end point is the last one used.
        Point end = el.kind == curve::ElKind::line_to   ? el.p[0]
                    : el.kind == curve::ElKind::quad_to ? el.p[1]
                                                        : el.p[2];
        add_edge(prof, last, end);
        last = end;
        break;
      }
    }
  }
  if (any) add_edge(prof, last, start);
  fill_gaps(prof.upper);
  fill_gaps(prof.lower);
  // If no edge reached a column, fill_gaps had nothing to copy and infinities remain; the text
  // then comes back unchanged.
  for (double v : prof.upper) {
    if (!std::isfinite(v)) return text;
  }
  if (!tbox || !(tbox->width() > 0) || !(tbox->height() > 0)) return text;
  // The 0.45 cap leaves the text at least a tenth of the width, and a non-finite margin counts as
  // none.
  double m = std::isfinite(margin) ? std::clamp(margin, 0.0, 0.45) : 0.0;
  const curve::Rect box = *tbox;
  double z = std::max(std::hypot(box.width(), box.height()), std::hypot(EW, EH));
  return map_path(text, z, [&](Point p) { return envelope_point(prof, box, m, p); });
}

kv::Result<curve::BezPath> apply_distort(const model::TextDistort& distort,
                                         const curve::BezPath& path) {
  if (const auto* w = std::get_if<model::TextDistort::Warp>(&distort.value)) {
    return warp(path, w->style, w->bend / 100, w->horizontal / 100, w->vertical / 100);
  }
  if (const auto* s = std::get_if<model::TextDistort::Shape>(&distort.value)) {
    auto shape = svgpath::parse(s->d);
    // Only an unparsable shape is an error here; a shape without width or height makes envelope
    // return the path as it came.
    if (!shape.ok()) return kv::fail("invalid shape path: " + shape.message());
    return envelope(path, shape.value(), s->margin / 100);
  }
  return path;
}

}  // namespace distort
