/*
 * Builds the alignment test patterns as an ordinary vector document. The strokes and number labels
 * of a stage are laid out in millimetres, then taken through the inverse of the plot options'
 * flips, quarter turn and scale, so that plotting with those same options brings the pattern back
 * to its true size and direction. Labels are the exception: their centres are mapped, but their
 * strokes are laid out directly in document pixels. Bounds are gathered while mapping, so the
 * shift that gives the pattern its margin has to come after all points are known.
 */
#include "zarvik-plot/alignment.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"

namespace alignment {
namespace {

using P = curve::Point;
using Polyline = std::vector<P>;

constexpr double kPxPerMm = 3.7795275590551185;
// In document pixels. A glyph is 2 units wide and 4 high, so it measures 1.25 by 2.5 mm.
constexpr double kUnit = 2.362204724409449;  // font unit, 0.625 mm

struct Label {
  std::string text;
  P centre;
};

// Becomes one document object with a single role; lines and label centres are in pattern
// millimetres.
struct Group {
  std::string name;
  bool pen = true;
  std::vector<Polyline> lines;
  std::vector<Label> labels;
};

// Strokes on a grid 2 wide and 4 high, with y growing downwards from the top left corner. A
// character without a shape gives no strokes but still takes up its place in the label.
std::vector<Polyline> glyph(char c) {
  switch (c) {
    case '-': return {{{0, 2}, {2, 2}}};
    case '0': return {{{0, 0}, {2, 0}, {2, 4}, {0, 4}, {0, 0}}};
    case '1': return {{{1, 0}, {1, 4}}};
    case '2': return {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 4}, {2, 4}}};
    case '3': return {{{0, 0}, {2, 0}, {2, 4}, {0, 4}}, {{0, 2}, {2, 2}}};
    case '4': return {{{0, 0}, {0, 2}, {2, 2}}, {{2, 0}, {2, 4}}};
    case '5': return {{{2, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 4}, {0, 4}}};
    case '6': return {{{2, 0}, {0, 0}, {0, 4}, {2, 4}, {2, 2}, {0, 2}}};
    case '7': return {{{0, 0}, {2, 0}, {2, 4}}};
    case '8': return {{{0, 0}, {2, 0}, {2, 4}, {0, 4}, {0, 0}}, {{0, 2}, {2, 2}}};
    case '9': return {{{2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 4}, {0, 4}}};
    case 'A': return {{{0, 4}, {0, 1}, {1, 0}, {2, 1}, {2, 4}}, {{0, 2}, {2, 2}}};
    case 'B':
      return {{{0, 0}, {1.5, 0}, {2, 0.5}, {2, 1.5}, {1.5, 2}, {0, 2}},
              {{1.5, 2}, {2, 2.5}, {2, 3.5}, {1.5, 4}, {0, 4}, {0, 0}}};
    default: return {};
  }
}

// Half a label's width in millimetres.
double half_width(const std::string& text) {
  // Without this the formula below would give an empty text a negative width.
  if (text.empty()) return 0;
  // Characters advance by 3 units and the last is 2 wide, with 2.5 * 0.25 = 0.625 mm to the unit.
  // "-20" is 8 units or 5 mm wide, so half is 2.5.
  return ((double(text.size()) - 1) * 3 + 2) * 2.5 * 0.25 * 0.5;
}

std::vector<Group> groups(AlignmentStage stage) {
  std::vector<Group> out;
  switch (stage) {
    case AlignmentStage::coarse: {
      Group a{"Ruler A", true, {{{-20, 0}, {20, 0}}}, {}};
      Group b{"Ruler B", true, {{{0, -20}, {0, 20}}}, {}};
      Group labels{"Labels", true, {}, {}};
      for (int i = -20; i <= 20; ++i) {
        // Ticks are 4 mm long at the tens, 3 at the other fives and 2 elsewhere: -20 gives 4, 15
        // gives 3, 7 gives 2. A negative multiple also leaves remainder 0, so both halves match.
        const double len = i % 10 == 0 ? 4 : (i % 5 == 0 ? 3 : 2);
        a.lines.push_back({{double(i), 0}, {double(i), len}});
        b.lines.push_back({{0, double(i)}, {len, double(i)}});
      }
      for (int i = -20; i <= 20; ++i) {
        if (i == 0 || i % 10 != 0) continue;
        const std::string t = std::to_string(i);
        labels.labels.push_back({t, {double(i), 6.25}});
        // Adding the half width puts the left edge at 5 mm whatever the length of the number, 1 mm
        // clear of the longest tick.
        labels.labels.push_back({t, {5 + half_width(t), double(i)}});
      }
      labels.labels.push_back({"A", {24, 3}});
      labels.labels.push_back({"B", {3, 24}});
      // The cut runs along the zero lines of both rulers and 5 mm past their ends. Where it
      // crosses a ruler shows the offset between blade and pen.
      out = {a, b, labels, Group{"Cut cross", false, {{{-25, 0}, {25, 0}}, {{0, -25}, {0, 25}}}, {}}};
      break;
    }
    case AlignmentStage::fine: {
      Group pen{"Pen ticks", true, {}, {}}, labels{"Labels", true, {}, {}},
          cut{"Cut ticks", false, {}, {}};
      for (int i = 1; i <= 15; ++i) {
        // Works as a vernier: the pen tick is displaced by d, from -1.4 to 1.4 mm, against the cut
        // tick at X or Y. The number where both line up gives the offset; 8 means none and 11
        // means 0.6 mm. Y starts at 22 to keep the column clear of the row, whose labels end at
        // 16.
        const double X = (i - 1) * 6.0, Y = X + 22, d = (i - 8) * 0.2;
        pen.lines.push_back({{X + d, 6}, {X + d, 12}});
        pen.lines.push_back({{6, Y + d}, {12, Y + d}});
        // Cut ticks end at 6, where the pen ticks begin, so a mismatch shows as a step.
        cut.lines.push_back({{X, 0}, {X, 6}});
        cut.lines.push_back({{0, Y}, {6, Y}});
        const std::string t = std::to_string(i);
        labels.labels.push_back({t, {X, 14.75}});
        labels.labels.push_back({t, {13.5 + half_width(t), Y}});
      }
      labels.labels.push_back({"A", {-5, 3}});
      labels.labels.push_back({"B", {-5, 22}});
      out = {pen, labels, cut};
      break;
    }
    case AlignmentStage::check: {
      // The first point is repeated to close the outline.
      const Polyline sq = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}};
      out = {Group{"Pen square", true, {sq}, {}}, Group{"Cut square", false, {sq}, {}}};
      break;
    }
  }
  return out;
}

// Pattern millimetres to document pixels: the inverse of the placement's
// linear part (offsets cancel out).
struct Mapping {
  bool fallback = false;
  // The inverse matrix by rows; k turns millimetres into output units and has to be applied before
  // it.
  double ia = 1, ib = 0, ic = 0, id = 1, k = 1;

  P operator()(P p) const {
    if (fallback) return p * kPxPerMm;
    const P q = p * k;
    return {ia * q.x + ib * q.y, ic * q.x + id * q.y};
  }
};

Mapping mapping(const zarvik_plot::PlotOptions& o) {
  // M = scale * R * F, with F the flips and R the quarter turn.
  const double fx = o.flip_x ? -1 : 1, fy = o.flip_y ? -1 : 1;
  // These must agree with place_point in the toolpath code, where cw90 gives rx = y and ry = W -
  // x; a change in one needs the same change in the other.
  double r00 = 1, r01 = 0, r10 = 0, r11 = 1;
  switch (o.rotate) {
    case zarvik_plot::Rotate::none: break;
    case zarvik_plot::Rotate::cw90: r00 = 0, r01 = 1, r10 = -1, r11 = 0; break;
    case zarvik_plot::Rotate::cw180: r00 = -1, r11 = -1; break;
    case zarvik_plot::Rotate::cw270: r00 = 0, r01 = -1, r10 = 1, r11 = 0; break;
  }
  const double m00 = o.scale * r00 * fx, m01 = o.scale * r01 * fy;
  const double m10 = o.scale * r10 * fx, m11 = o.scale * r11 * fy;
  const double det = m00 * m11 - m01 * m10;
  Mapping m;
  // det is plus or minus the scale squared, so a zero scale ends up here. The negated comparison
  // also catches NaN.
  if (!(std::fabs(det) >= 1e-12)) {
    m.fallback = true;
    return m;
  }
  // With scale 0.5 and cw90, M is (0, 0.5; -0.5, 0) and det 0.25, so the inverse is (0, -2; 2, 0)
  // and 10 mm along x becomes the document point (0, 20).
  m.ia = m11 / det, m.ib = -m01 / det, m.ic = -m10 / det, m.id = m00 / det;
  m.k = o.units == zarvik_plot::Units::inch ? 0.03937007874015748 : 1.0;
  return m;
}

}  // namespace

kv::Result<AlignmentStage> stage_from_word(std::string_view word) {
  if (word == "coarse") return AlignmentStage::coarse;
  if (word == "fine") return AlignmentStage::fine;
  if (word == "check") return AlignmentStage::check;
  return kv::fail("unknown variant `" + std::string(word) + "`, expected one of `coarse`, `fine`, `check`");
}

model::Document build_alignment_pattern(AlignmentStage stage, const zarvik_plot::PlotOptions& o) {
  const Mapping map = mapping(o);
  const auto gs = groups(stage);
  std::vector<std::vector<Polyline>> mapped(gs.size());
  // The bounds start inside out, so the first point sets all four.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  const auto keep = [&](P p) {
    x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
    x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
    return p;
  };
  for (std::size_t g = 0; g < gs.size(); ++g) {
    for (const auto& line : gs[g].lines) {
      Polyline out;
      for (const P& p : line) out.push_back(keep(map(p)));
      mapped[g].push_back(std::move(out));
    }
    for (const auto& label : gs[g].labels) {
      const P c = map(label.centre);
      // The second term is half the glyph height, 1.25 mm in pixels.
      const P top_left{c.x - half_width(label.text) * kPxPerMm, c.y - 4.724409448818898};
      for (std::size_t k = 0; k < label.text.size(); ++k)
        for (const auto& stroke : glyph(label.text[k])) {
          Polyline out;
          for (const P& q : stroke)
            out.push_back(keep({top_left.x + (3.0 * double(k) + q.x) * kUnit, top_left.y + q.y * kUnit}));
          mapped[g].push_back(std::move(out));
        }
    }
  }
  const P shift{37.795275590551185 - x0, 37.795275590551185 - y0};
  model::Document doc;
  // The shift leaves 10 mm before the pattern and this adds 20 mm in all, so the same margin
  // remains on the far side.
  doc.width = x1 - x0 + 75.59055118110237;
  doc.height = y1 - y0 + 75.59055118110237;
  doc.background = model::Color{255, 255, 255, 255};
  doc.next_id = 1;
  for (std::size_t g = 0; g < gs.size(); ++g) {
    model::VectorPath path;
    for (const auto& line : mapped[g]) {
      model::SubPath sp;
      for (const P& p : line) sp.anchors.push_back({{p.x + shift.x, p.y + shift.y}, std::nullopt, std::nullopt});
      path.subpaths.push_back(std::move(sp));
    }
    model::Object obj;
    obj.id = doc.next_id++;
    obj.name = gs[g].name;
    obj.geometry.value = std::move(path);
    obj.style.stroke = model::Stroke{model::Color{0, 0, 0, 255}, 1.1338582677165354};
    obj.plot = model::ObjectPlot{gs[g].pen ? model::Role::Draw : model::Role::Cut};
    model::Layer::from_object(doc, std::move(obj));
  }
  return doc;
}

}  // namespace alignment
