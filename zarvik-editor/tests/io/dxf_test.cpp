/*
 * Feeds small DXF texts to the importer and checks the drawing that comes out, then checks the
 * text the exporter writes. Import is tested at three levels: pairs turned into shapes in drawing
 * units with y pointing up, a whole document in page units with y pointing down, and a load that
 * replaces an editor's project. An ImportBudget is handed first to the pair reader and then to the
 * shape reader, so both draw on the same allowance, and its partial flag tells that something was
 * left out. Expected numbers are worked out by hand or by a separate spline evaluation in the
 * tests.
 */
#include "zarvik-editor/io/dxf.h"

#include <gtest/gtest.h>

#include <functional>

#include "import_fixture.h"
#include "io_fixture.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/import_budget.h"
#include "zarvik-editor/io/svg_entry.h"

namespace {

// Returns a reference into the document, so the document must outlive it. A missing layer, object
// or subpath, or a geometry that is not a path, throws and fails the test instead of reading past
// the end.
const model::SubPath& only_sub(const model::Document& doc, std::size_t layer = 0) {
  return std::get<model::VectorPath>(doc.layers.at(layer).objects.at(0).geometry.value).subpaths.at(0);
}

TEST(IoDxfImport, Entities) {
  struct Row {
    std::string text;
    std::size_t anchors;
    bool closed;
    double width, height;
  };
  // Arcs are cut in steps of 5 degrees: the full circle gives 72 anchors with the first not
  // repeated, and the arc from 350 to 10 runs 20 degrees through zero, so 4 steps and 5 anchors.
  // The bulge of 1 is a half circle of radius 5 below the x axis, which makes the height 10 + 5 =
  // 15 and adds one anchor to the three vertices. The spline has no knots, so its points are
  // simply joined and the height is that of the middle point, 9.
  const std::vector<Row> rows = {
      {"0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n0\nEOF\n", 2, false, 10, 5},
      {"0\r\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n10\r\n21\r\n5\r\n0\r\nEOF\r\n", 2, false, 10, 5},
      {"0\nCIRCLE\n10\n5\n20\n5\n40\n10\n", 72, true, 20, 20},
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n", 5, false, 0, 0},
      {"0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n10\n10\n20\n10\n", 4, true, 10, 15},
      {"0\nSPLINE\n70\n8\n10\n0\n20\n0\n10\n5\n20\n9\n10\n10\n20\n0\n", 3, false, 10, 9},
      {"0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n4\n20\n0\n0\nVERTEX\n10\n4\n20\n3\n0\nSEQEND\n", 3, true, 4, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto doc = imports::read_dxf(r.text, std::nullopt);
    ASSERT_TRUE(doc.ok()) << doc.message();
    const model::SubPath& sub = only_sub(*doc);
    EXPECT_EQ(sub.anchors.size(), r.anchors);
    EXPECT_EQ(sub.closed, r.closed);
    // A width of 0 in the table means the size is not checked for that row.
    if (r.width > 0) {
      EXPECT_NEAR(doc->width, r.width, 1e-9);
      EXPECT_NEAR(doc->height, r.height, 1e-9);
    }
  }
  auto line = imports::read_dxf(rows[0].text, std::nullopt);
  // The file's y axis points up and the page's points down, so on a page 5 high the start (0, 0)
  // lands at (0, 5) and the end (10, 5) at (10, 0).
  EXPECT_EQ(only_sub(*line).anchors[0].point, (model::Point{0, 5}));
  EXPECT_EQ(only_sub(*line).anchors[1].point, (model::Point{10, 0}));
  // The object takes its id before the layer that holds it, and the counter is left one past both.
  EXPECT_EQ(line->layers[0].objects[0].id, 1u);
  EXPECT_EQ(line->layers[0].id, 2u);
  EXPECT_EQ(line->next_id, 3u);
}

TEST(IoDxfImport, Refusals) {
  struct Row {
    std::string text;
    std::string message;
  };
  // The two sentences separate text that does not parse as code and value pairs from pairs that
  // parse but yield nothing to draw. The last row belongs to the second kind: 1e999 is beyond a
  // double, so the line has no usable start and is dropped.
  const std::vector<Row> rows = {
      {"", "Not a readable DXF file."},
      {"hello\nworld\n", "Not a readable DXF file."},
      {"0\nTEXT\n10\n0\n20\n0\n1\nhi\n", "No supported DXF entities found."},
      {"0\nLINE\n10\n1e999\n20\n0\n11\n10\n21\n5\n", "No supported DXF entities found."},
  };
  for (const Row& r : rows) {
    auto doc = imports::read_dxf(r.text, std::nullopt);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.message(), r.message);
  }
  // A broken code line ends the reading; what came before stays.
  auto cut = imports::read_dxf("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\nx\n0\nLINE\n10\n50\n20\n0\n11\n99\n21\n9\n", "a.dxf");
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut->layers.size(), 1u);
}

TEST(IoDxfImport, LoadReplacesProjectOrLeavesItAlone) {
  editor::Editor ed(300, 300);
  // The unusual size and the committed step make both outcomes visible: a refused file must leave
  // this very project, and an accepted one must replace it and clear the undo step.
  ed.set_size(123, 45);
  ed.commit();
  const std::string before = ed.to_json();
  EXPECT_EQ(imports::load_dxf(ed, "0\nTEXT\n", "x.dxf").message(), "No supported DXF entities found.");
  EXPECT_EQ(ed.to_json(), before);
  const std::string text = "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n";
  ASSERT_TRUE(imports::load_dxf(ed, text, "x.dxf").ok());
  EXPECT_EQ(ed.sheet_names(), std::vector<std::string>{"Artboard 1"});
  EXPECT_FALSE(ed.can_undo());
  const auto* origin = ed.object_origin(1);
  ASSERT_TRUE(origin);
  // The origin carries the digest of the file's text as it was handed in, which ties the object to
  // that exact file and not just to its name.
  EXPECT_EQ(*origin, (model::Origin{model::Origin::Imported{"dxf", "x.dxf", sha256::hex_digest(text)}}));
}

// Writes one item per line, so the list must alternate group codes and values; a forgotten item
// would turn the values after it into codes.
std::string dxf(std::initializer_list<std::string> pairs) {
  std::string out;
  for (const std::string& p : pairs) out += p + "\n";
  return out;
}

// The line is 100 drawing units long and starts at the origin, so the width of the imported page
// divided by 100 is the scale that was applied.
const std::string kLine100 = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n100\n21\n0\n0\nENDSEC\n0\nEOF\n";

TEST(IoDxfImport, DrawingUnits) {
  struct Row {
    std::string header;
    double width;
  };
  // Page units per millimetre, at 96 to the inch of 25.4 mm. With code 4 the line of 100 units
  // thus comes out about 377.95 wide, and with code 1 it is 100 * 96 = 9600. A header without a
  // unit, a code of 0, an unknown code and a value that is not a number all leave one drawing unit
  // as one page unit.
  const double mm = 96 / 25.4;
  const std::vector<Row> rows = {
      {"", 100},
      {"9\n$INSUNITS\n70\n0\n", 100},
      {"9\n$INSUNITS\n70\n1\n", 9600},
      {"9\n$INSUNITS\n70\n2\n", 115200},
      {"9\n$INSUNITS\n70\n4\n", 100 * mm},
      {"9\n$INSUNITS\n70\n5\n", 1000 * mm},
      {"9\n$INSUNITS\n70\n6\n", 100000 * mm},
      {"9\n$INSUNITS\n70\n9\n", 9.6},
      {"9\n$INSUNITS\n70\n10\n", 345600},
      {"9\n$INSUNITS\n70\n14\n", 10000 * mm},
      {"9\n$INSUNITS\n70\n99\n", 100},
      {"9\n$INSUNITS\n70\nx\n", 100},
  };
  for (const Row& r : rows) {
    auto doc = imports::read_dxf("0\nSECTION\n2\nHEADER\n" + r.header + "0\nENDSEC\n" + kLine100, std::nullopt);
    ASSERT_TRUE(doc.ok()) << doc.message();
    EXPECT_NEAR(doc->width, r.width, 1e-6) << r.header;
    const auto& sub = only_sub(*doc);
    // The anchor is checked as well as the page, since scaling the size without the geometry would
    // pass the width check alone.
    EXPECT_NEAR(sub.anchors[1].point.x, r.width, 1e-6) << r.header;
  }
}

// A block "B" whose base point is (1, 1) holding a line from (1, 1) to (3, 1).
const std::string kBlocks =
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n1\n20\n1\n0\nLINE\n10\n1\n20\n1\n11\n3\n21\n1\n0\nENDBLK\n"
    "0\nBLOCK\n2\nN\n10\n0\n20\n0\n0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n3\n42\n3\n0\nENDBLK\n"
    "0\nBLOCK\n2\nSELF\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nINSERT\n2\nSELF\n10\n1\n20\n0\n0\nENDBLK\n"
    "0\nENDSEC\n";

// Stops before the shapes become a document, so points keep the file's units and upward y axis.
// The budget is local and its partial flag is lost, so tests that need the flag make the two calls
// themselves.
std::vector<imports::DxfShape> shapes_of(const std::string& text) {
  imports::ImportBudget budget;
  return imports::read_dxf_shapes(imports::read_dxf_pairs(text, budget), budget);
}

TEST(IoDxfImport, BlockReferences) {
  using Pts = std::vector<std::pair<double, double>>;
  struct Row {
    std::string entities;
    std::vector<Pts> expected;
  };
  // A placement first subtracts the block's base point, then scales, turns and moves. The line of
  // B becomes (0, 0) to (2, 0); scaled by 2 and turned by 90 degrees it is (0, 0) to (0, 4), and
  // placed at (10, 5) it ends at (10, 9). N places B at scale 3, which gives the length 6. The
  // grid of 2 by 2 is compared in order, so columns run faster than rows. A name with no block
  // behind it draws nothing.
  const std::vector<Row> rows = {
      {"", {}},
      {"0\nINSERT\n2\nB\n10\n10\n20\n5\n", {{{10, 5}, {12, 5}}}},
      {"0\nINSERT\n2\nB\n10\n10\n20\n5\n41\n2\n42\n2\n50\n90\n", {{{10, 5}, {10, 9}}}},
      {"0\nINSERT\n2\nN\n10\n0\n20\n0\n", {{{0, 0}, {6, 0}}}},
      {"0\nINSERT\n2\nB\n10\n0\n20\n0\n70\n2\n71\n2\n44\n10\n45\n20\n",
       {{{0, 0}, {2, 0}}, {{10, 0}, {12, 0}}, {{0, 20}, {2, 20}}, {{10, 20}, {12, 20}}}},
      {"0\nINSERT\n2\nNOSUCH\n10\n0\n20\n0\n", {}},
  };
  for (const Row& r : rows) {
    const auto shapes = shapes_of(kBlocks + "0\nSECTION\n2\nENTITIES\n" + r.entities + "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(shapes.size(), r.expected.size()) << r.entities;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      ASSERT_EQ(shapes[i].points.size(), r.expected[i].size()) << r.entities;
      for (std::size_t k = 0; k < shapes[i].points.size(); ++k) {
        EXPECT_NEAR(shapes[i].points[k].first, r.expected[i][k].first, 1e-9) << r.entities;
        EXPECT_NEAR(shapes[i].points[k].second, r.expected[i][k].second, 1e-9) << r.entities;
      }
    }
  }
  // The definitions alone draw nothing.
  EXPECT_EQ(imports::read_dxf(kBlocks + "0\nEOF\n", std::nullopt).message(), "No supported DXF entities found.");
  // A block that places itself stops at the nesting bound, and says so.
  imports::ImportBudget budget;
  const auto self = imports::read_dxf_shapes(
      imports::read_dxf_pairs(kBlocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nSELF\n10\n0\n20\n0\n0\nENDSEC\n", budget),
      budget);
  EXPECT_TRUE(budget.partial);
  // SELF draws one line and then places itself again, so the count of lines is the count of
  // nesting levels followed before the reader stops.
  EXPECT_EQ(self.size(), 16u);
}

// A small file whose references place a block a million times: what they
// draw counts against the import's budget like any other shape, so the
// expansion ends where the document would outgrow it.
TEST(IoDxfImport, BlockReferencesCountAgainstTheBudget) {
  const std::string text =
      kBlocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n5\n45\n5\n0\nENDSEC\n";
  imports::ImportBudget budget;
  // Lowers the allowance for what is drawn to 1 MiB, far below what a million lines would cost, so
  // the test reaches the bound quickly.
  budget.artwork_limit = 1u << 20;
  const auto shapes = imports::read_dxf_shapes(imports::read_dxf_pairs(text, budget), budget);
  EXPECT_TRUE(budget.partial);
  EXPECT_GT(shapes.size(), 0u);
  // A looser bound that counts just the bare path of each line; the full cost per line follows
  // below.
  EXPECT_LE(shapes.size(), budget.artwork_limit / imports::kPaintedPathBytes);
  EXPECT_LE(budget.artwork, budget.artwork_limit);
  // Each line is a path of two anchors in a layer of its own, and the layer
  // is counted too (an engine holds about twice a bare path's cost for it).
  const std::size_t line = imports::kPaintedPathBytes + 2 * imports::kPathElemBytes + imports::kOwnLayerBytes;
  EXPECT_LE(shapes.size(), budget.artwork_limit / line);
  // Together with the line above this pins the count to the quotient or one less, so a cost left
  // out of the tally fails and so does one counted twice.
  EXPECT_GE(shapes.size(), budget.artwork_limit / line - 1);
}

// The point at t of the B-spline by its basis functions (Cox-de Boor).
std::pair<double, double> spline_at(int p, const std::vector<double>& u, const std::vector<std::pair<double, double>>& c,
                                    double t) {
  // Calls itself for the next lower degree, which is why it is a std::function and not a plain
  // lambda. The knots must number the control points plus the degree plus one, or the highest
  // index runs past the end of u.
  std::function<double(std::size_t, int)> basis = [&](std::size_t i, int k) -> double {
    if (k == 0) {
      // Spans are half open, so a parameter on a knot belongs to one span. The last span that is
      // not empty also takes its right end; without that every basis value would be 0 at the final
      // knot and the end of the curve would come out as (0, 0).
      const bool last = t == u.back() && u[i] < u[i + 1] && u[i + 1] == u.back();
      return (u[i] <= t && t < u[i + 1]) || last ? 1.0 : 0.0;
    }
    double v = 0;
    // Repeated knots make spans of zero width. The two conditions drop those terms, which count as
    // 0 by convention and would otherwise divide by zero.
    if (u[i + k] > u[i]) v += (t - u[i]) / (u[i + k] - u[i]) * basis(i, k - 1);
    if (u[i + k + 1] > u[i + 1]) v += (u[i + k + 1] - t) / (u[i + k + 1] - u[i + 1]) * basis(i + 1, k - 1);
    return v;
  };
  double x = 0, y = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double b = basis(i, p);
    x += b * c[i].first;
    y += b * c[i].second;
  }
  return {x, y};
}

// Needs at least one point. A shape has either no controls, meaning straight segments, or one pair
// of controls for each gap between neighbouring points. The closed flag is not looked at, so the
// closing edge of a closed shape is absent unless its first point is repeated at the end.
curve::BezPath shape_path(const imports::DxfShape& s) {
  curve::BezPath path;
  path.move_to({s.points[0].first, s.points[0].second});
  for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
    const auto& e = s.points[i + 1];
    if (s.controls.empty()) {
      path.line_to({e.first, e.second});
    } else {
      const auto& [a, b] = s.controls[i];
      path.curve_to({a.first, a.second}, {b.first, b.second}, {e.first, e.second});
    }
  }
  return path;
}

TEST(IoDxfImport, SplinesAreCurves) {
  struct Row {
    int degree;
    std::vector<double> knots;
    std::vector<std::pair<double, double>> controls;
    std::size_t segments;
  };
  // The number of segments is the number of knot spans with a width inside the curve's range. In
  // the third row the knot 2 appears twice but is one boundary, giving 0 to 2 and 2 to 5. The last
  // row has degree 3 and 5 control points, so its range runs from knot 3 to knot 5 and holds two
  // spans.
  const std::vector<Row> rows = {
      {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {10, 40}, {30, 40}, {40, 0}}, 1},
      {3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, {{0, 0}, {10, 40}, {30, 40}, {40, 0}, {60, 10}}, 2},
      {3, {0, 0, 0, 0, 2, 2, 5, 5, 5, 5}, {{0, 0}, {10, 40}, {30, 40}, {40, 0}, {60, 10}, {80, 30}}, 2},
      {2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0}, {20, 40}, {40, 0}, {60, 40}}, 2},
      {3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{0, 0}, {10, 40}, {30, 40}, {40, 0}, {60, 10}}, 2},  // not clamped
  };
  for (const Row& r : rows) {
    std::string text = "0\nSPLINE\n70\n8\n71\n" + std::to_string(r.degree) + "\n";
    // std::to_string writes six decimals, which is enough for the values in the table; a knot with
    // more digits would be rounded in the file and miss the 1e-9 tolerance below.
    for (double k : r.knots) text += "40\n" + std::to_string(k) + "\n";
    for (const auto& [x, y] : r.controls) text += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    const auto shapes = shapes_of(text);
    ASSERT_EQ(shapes.size(), 1u) << text;
    const imports::DxfShape& s = shapes[0];
    ASSERT_EQ(s.controls.size(), r.segments) << text;
    ASSERT_EQ(s.points.size(), r.segments + 1) << text;
    // Every point of the converted curve lies on the spline.
    const curve::BezPath path = shape_path(s);
    const auto segs = curve::segments(path);
    // The spline is defined from the knot at index degree to the knot at index control count,
    // which for unclamped knots is narrower than the whole list.
    const double t0 = r.knots[static_cast<std::size_t>(r.degree)], t1 = r.knots[r.controls.size()];
    std::vector<double> inner;  // the span boundaries in the spline's parameter
    for (double k : r.knots)
      if (k > t0 && k < t1 && (inner.empty() || inner.back() != k)) inner.push_back(k);
    std::vector<double> bounds = {t0};
    bounds.insert(bounds.end(), inner.begin(), inner.end());
    bounds.push_back(t1);
    ASSERT_EQ(segs.size(), bounds.size() - 1);
    for (std::size_t k = 0; k < segs.size(); ++k)
      for (double f : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        // A cubic covers its span at a uniform rate, so the fraction f of the segment must match
        // the same fraction of the span. This checks the parameter as well as the shape.
        const curve::Point got = curve::eval(segs[k], f);
        const auto want = spline_at(r.degree, r.knots, r.controls, bounds[k] + (bounds[k + 1] - bounds[k]) * f);
        EXPECT_NEAR(got.x, want.first, 1e-9) << text << " span " << k << " at " << f;
        EXPECT_NEAR(got.y, want.second, 1e-9) << text << " span " << k << " at " << f;
      }
  }
  // Into the document as curve anchors; the file's extent is the curve's, not its control points'.
  auto doc = imports::read_dxf("0\nSPLINE\n70\n8\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                               "10\n0\n20\n0\n10\n10\n20\n40\n10\n30\n20\n40\n10\n40\n20\n0\n",
                               std::nullopt);
  ASSERT_TRUE(doc.ok());
  const auto& sub = only_sub(*doc);
  ASSERT_EQ(sub.anchors.size(), 2u);
  // Handles are kept as page positions, not as offsets from the anchor. The control point (10, 40)
  // on a page 30 high flips to 30 - 40 = -10, above the top edge.
  EXPECT_EQ(sub.anchors[0].handle_out, (model::Point{10, 30 - 40}));
  // With control heights 0, 40, 40 and 0 the curve peaks halfway at three quarters of 40, which is
  // 30.
  EXPECT_NEAR(doc->height, 30, 1e-9);
}

TEST(IoDxfImport, ACutShortImportSaysSo) {
  editor::Editor ed(100, 100);
  const auto cut = imports::load_dxf(ed, kBlocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nSELF\n10\n0\n20\n0\n", "x.dxf");
  ASSERT_TRUE(cut.ok());
  EXPECT_TRUE(cut->partial);
  ASSERT_TRUE(ed.import_note());
  EXPECT_EQ(*ed.import_note(),
            "The file was imported only in part: it holds more than the importer reads in one go, so some artwork "
            "is missing (simplify or split the file and import it again).");
  // The note belongs to the latest import, so a complete one after a partial one must remove it.
  const auto whole = imports::load_dxf(ed, kLine100, "y.dxf");
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->partial);
  EXPECT_FALSE(ed.import_note());
}

// Arcs whose end angle is 1e300 degrees sweep round millions of times: each
// is drawn coarser, with a bounded number of points, and the import says it
// kept only part of what the file asked for.
TEST(IoDxfImport, ArcsOfEndlessSweepsAreDrawnCoarser) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += "0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n1e300\n";
  editor::Editor ed(100, 100);
  const auto r = imports::load_dxf(ed, text, "arcs.dxf");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(r->partial);
  EXPECT_EQ(ed.import_note(), std::optional<std::string>(imports::kImportedInPart));
  ASSERT_EQ(ed.document().layers.size(), 3u);
  // Looks at the last arc, which must still be drawn after the two before it have taken their
  // share of the budget.
  const auto& anchors = only_sub(ed.document(), 2).anchors;
  EXPECT_LE(anchors.size(), 7201u);
  // The points follow the circle a step apart: no chord across it (the whole sweep spread over the capped
  // steps put each point at a random angle, a scribble that took seconds to draw).
  double x0 = 1e300, x1 = -1e300, longest = 0;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    x0 = std::min(x0, anchors[i].point.x);
    x1 = std::max(x1, anchors[i].point.x);
    if (i) longest = std::max(longest, std::hypot(anchors[i].point.x - anchors[i - 1].point.x,
                                                  anchors[i].point.y - anchors[i - 1].point.y));
  }
  EXPECT_GT(x1 - x0, 0);
  // Measured against the drawn width, so the page scale does not matter. On a full circle a chord
  // of 5 degrees is 0.0436 of the diameter, just under this bound, while a jump across the circle
  // is far over it.
  EXPECT_LT(longest, 0.05 * (x1 - x0));
  const auto whole = imports::load_dxf(ed, "0\nARC\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n", "arc.dxf");
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->partial);
  EXPECT_FALSE(ed.import_note());
}

// The pairs and shapes of a file count against the budget: a file larger
// than it holds imports what fit and says so.
TEST(IoDxfImport, ReadingStopsAtTheBudget) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "0\nLINE\n10\n0\n20\n0\n11\n" + std::to_string(i) + "\n21\n5\n";
  imports::ImportBudget budget;
  // This limit covers what reading holds and is separate from artwork_limit, which covers what is
  // drawn. 64 KiB is much less than 20000 lines need.
  budget.limit = 64u << 10;
  const auto r = imports::read_dxf(text, std::nullopt, budget);
  // Running out of budget is a success with the partial flag set, not a refusal, as long as
  // something was read.
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(budget.partial);
  EXPECT_GT(r->layers.size(), 0u);
  EXPECT_LT(r->layers.size(), 20000u);
  EXPECT_LE(budget.used, budget.limit);
}

// A file's drawing as an independent reader draws it: how many shapes and
// where they lie in drawing units (curves by their extremes). Files are the
// small fixtures beside the tests; the rest are inline.
TEST(IoDxfImport, DrawsWhatOtherReadersDraw) {
  struct Row {
    std::string what, text;
    std::size_t shapes;
    // In drawing units with y up, so boxes may lie below or left of the origin.
    imports::DxfBox box;
  };
  // The direction (0, 0, -1) turns the drawing plane over, which mirrors x: the quarter circle
  // from 0 to 90 degrees lies between -10 and 0 instead of 0 and 10.
  const std::string arc_down = "0\nARC\n10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n";
  // Bulge signs give the side: 1 from left to right dips below the chord, -1 rises above it. The
  // last vertex bulging back to the start draws a half circle about (5, 5) of radius 7.071, hence
  // 12.071 at the top. For a block placed from below the insertion point is mirrored too, so 10 to
  // 15 becomes -15 to -10. The ellipse differs: its centre and long axis stay put and just the
  // sweep turns over, so the quarter lies at negative y.
  const std::vector<Row> rows = {
      {"an ellipse whose end parameter is below its start", import_test::fixture("dxf-ellipse-wrap.dxf"), 1,
       {0, -50, 100, 0}},
      {"a two-point polyline with bulge 1", import_test::fixture("dxf-bulge.dxf"), 1, {0, -50, 100, 0}},
      {"a circle seen from below", import_test::fixture("dxf-ocs.dxf"), 2, {-60, -10, 10, 10}},
      {"a paper-space line beside a model line", import_test::fixture("dxf-paperspace.dxf"), 1, {0, 0, 10, 10}},
      {"a polyface triangle", import_test::fixture("dxf-polyface.dxf"), 1, {10, 10, 20, 20}},
      {"a closed polyline whose closing segment bulges",
       dxf({"0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0", "42", "1", "10", "10", "20", "0", "42", "1"}), 1,
       {0, -5, 10, 5}},
      {"an old-style polyline whose vertex bulges clockwise",
       dxf({"0", "POLYLINE", "70", "0", "0", "VERTEX", "10", "0", "20", "0", "42", "-1", "0", "VERTEX", "10", "10",
            "20", "0", "0", "SEQEND"}),
       1, {0, 0, 10, 5}},
      {"a closed old-style polyline whose last vertex bulges",
       dxf({"0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "10", "20", "0",
            "0", "VERTEX", "10", "10", "20", "10", "42", "1", "0", "SEQEND"}),
       1, {-2.0710678118654755, 0, 10, 12.071067811865476}},
      {"an arc seen from below", arc_down, 1, {-10, 0, 0, 10}},
      {"a polyline seen from below",
       dxf({"0", "LWPOLYLINE", "10", "0", "20", "0", "10", "10", "20", "5", "210", "0", "220", "0", "230", "-1"}), 1,
       {-10, 0, 0, 5}},
      {"an old-style polyline seen from below",
       dxf({"0", "POLYLINE", "70", "0", "210", "0", "220", "0", "230", "-1", "0", "VERTEX", "10", "1", "20", "0", "0",
            "VERTEX", "10", "4", "20", "3", "0", "SEQEND"}),
       1, {-4, 0, -1, 3}},
      {"a block placed from below",
       dxf({"0", "BLOCK", "2", "Q", "10", "0", "20", "0", "0", "LINE", "10", "0", "20", "0", "11", "5", "21", "2", "0",
            "ENDBLK", "0", "INSERT", "2", "Q", "10", "10", "20", "0", "210", "0", "220", "0", "230", "-1"}),
       1, {-15, 0, -10, 2}},
      {"a quarter ellipse seen from below",
       dxf({"0", "ELLIPSE", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "41", "0", "42",
            "1.5707963267948966", "210", "0", "220", "0", "230", "-1"}),
       1, {0, -5, 10, 0}},
      {"a paper-space polyline and its vertices",
       dxf({"0", "POLYLINE", "67", "1", "70", "0", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "99",
            "20", "99", "0", "SEQEND", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "2"}),
       1, {0, 0, 1, 2}},
      {"a polyface quad sharing an edge with a triangle whose last edge is hidden",
       dxf({"0", "POLYLINE", "70", "64", "0", "VERTEX", "70", "192", "10", "0", "20", "0", "0", "VERTEX", "70",
            "192", "10", "10", "20", "0", "0", "VERTEX", "70", "192", "10", "10", "20", "10", "0", "VERTEX", "70",
            "192", "10", "0", "20", "10", "0", "VERTEX", "70", "192", "10", "5", "20", "15", "0", "VERTEX", "70",
            "128", "71", "1", "72", "2", "73", "3", "74", "4", "0", "VERTEX", "70", "128", "71", "4", "72", "3", "73",
            "-5", "0", "SEQEND"}),
       2, {0, 0, 10, 15}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto shapes = shapes_of(r.text);
    EXPECT_EQ(shapes.size(), r.shapes);
    const auto box = imports::dxf_bounds(shapes);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, r.box.x0, 1e-9);
    EXPECT_NEAR(box->y0, r.box.y0, 1e-9);
    EXPECT_NEAR(box->x1, r.box.x1, 1e-9);
    EXPECT_NEAR(box->y1, r.box.y1, 1e-9);
  }
}

// Arcs of polylines come in as curves: each point of a bulged segment lies
// on its circle, and the polyface's faces draw each edge once.
TEST(IoDxfImport, BulgesAreArcsAndMeshEdgesAreDrawnOnce) {
  // Bulge tan(22.5°) from (0,0) to (10,0): a 90° arc about (5,-5).
  const auto shapes = shapes_of(dxf({"0", "LWPOLYLINE", "10", "0", "20", "0", "42", "-0.41421356237309503", "10",
                                     "10", "20", "0", "10", "10", "20", "10"}));
  ASSERT_EQ(shapes.size(), 1u);
  const curve::BezPath path = shape_path(shapes[0]);
  const auto segs = curve::segments(path);
  // The number of cubics used for the arc is left open; the last segment is the straight one, so
  // the loop below stops before it.
  ASSERT_GE(segs.size(), 2u);
  const double r = std::hypot(5.0, 5.0);
  for (std::size_t k = 0; k + 1 < segs.size(); ++k)
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const curve::Point p = curve::eval(segs[k], f);
      // The tolerance fits a single cubic spanning 90 degrees, which strays from the true circle
      // by about 2.7e-4 of the radius.
      EXPECT_NEAR(std::hypot(p.x - 5, p.y + 5), r, 3e-4 * r) << k << " at " << f;
    }
  // The last segment stays straight.
  const curve::Point mid = curve::eval(segs.back(), 0.5);
  EXPECT_NEAR(mid.x, 10, 1e-9);
  EXPECT_NEAR(mid.y, 5, 1e-9);

  // The quad 1-2-3-4 and the triangle 4-3-5 whose edge 5-4 is hidden: the
  // shared edge 3-4 is cut once, the hidden one not at all.
  const auto mesh = shapes_of(dxf({"0", "POLYLINE", "70", "64", "0", "VERTEX", "70", "192", "10", "0", "20", "0",
                                   "0", "VERTEX", "70", "192", "10", "10", "20", "0", "0", "VERTEX", "70", "192", "10",
                                   "10", "20", "10", "0", "VERTEX", "70", "192", "10", "0", "20", "10", "0", "VERTEX",
                                   "70", "192", "10", "5", "20", "15", "0", "VERTEX", "70", "128", "71", "1", "72",
                                   "2", "73", "3", "74", "4", "0", "VERTEX", "70", "128", "71", "4", "72", "3", "73",
                                   "-5", "0", "SEQEND"}));
  // Counts edges however they are chained into shapes: an open shape of n points has n - 1, a
  // closed one n. The quad gives 4 and the triangle adds just 3-5, making 5 where drawing both
  // faces in full would make 7.
  std::size_t edges = 0;
  for (const auto& s : mesh) edges += s.points.size() - (s.closed ? 0 : 1);
  EXPECT_EQ(edges, 5u);
}

// A spline given by its fit points passes through them, leaves the first
// along the start tangent when the file gives one, and is a curve between.
TEST(IoDxfImport, FitPointSplinesAreInterpolated) {
  struct Row {
    std::string what;
    std::vector<std::pair<double, double>> fit;
    std::optional<std::pair<double, double>> start, end;
  };
  const std::vector<Row> rows = {
      {"three points", {{0, 0}, {10, 10}, {20, 0}}, std::nullopt, std::nullopt},
      {"five points", {{0, 0}, {10, 10}, {20, 0}, {30, 5}, {35, 20}}, std::nullopt, std::nullopt},
      {"tangents given", {{0, 0}, {10, 10}, {20, 0}}, std::pair{1.0, 0.0}, std::pair{0.0, -1.0}},
      {"two points and tangents", {{0, 0}, {10, 0}}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string text = "0\nSPLINE\n70\n8\n71\n3\n";
    if (r.start) text += "12\n" + std::to_string(r.start->first) + "\n22\n" + std::to_string(r.start->second) + "\n";
    if (r.end) text += "13\n" + std::to_string(r.end->first) + "\n23\n" + std::to_string(r.end->second) + "\n";
    for (const auto& [x, y] : r.fit) text += "11\n" + std::to_string(x) + "\n21\n" + std::to_string(y) + "\n";
    const auto shapes = shapes_of(text);
    ASSERT_EQ(shapes.size(), 1u);
    const imports::DxfShape& s = shapes[0];
    // The fit points come back as the ends of the segments, with one cubic for each gap between
    // them.
    ASSERT_EQ(s.points.size(), r.fit.size());
    ASSERT_EQ(s.controls.size(), r.fit.size() - 1);
    for (std::size_t i = 0; i < r.fit.size(); ++i) {
      EXPECT_NEAR(s.points[i].first, r.fit[i].first, 1e-9) << i;
      EXPECT_NEAR(s.points[i].second, r.fit[i].second, 1e-9) << i;
    }
    // Not the straight chord between the points.
    const auto segs = curve::segments(shape_path(s));
    const curve::Point mid = curve::eval(segs[0], 0.5);
    const auto& [ax, ay] = r.fit[0];
    const auto& [bx, by] = r.fit[1];
    // The cross product divided by the chord's length is the distance of the segment's midpoint
    // from the straight line between the first two fit points.
    const double off = std::fabs((bx - ax) * (mid.y - ay) - (by - ay) * (mid.x - ax)) / std::hypot(bx - ax, by - ay);
    EXPECT_GT(off, 0.1);
    // Gives a unit vector, so it can be compared with the unit tangents in the table. The two
    // points must differ; a zero length gives a value that fails the comparisons.
    auto direction = [](std::pair<double, double> from, std::pair<double, double> to) {
      const double len = std::hypot(to.first - from.first, to.second - from.second);
      return std::pair{(to.first - from.first) / len, (to.second - from.second) / len};
    };
    if (r.start) {
      const auto d = direction(s.points.front(), s.controls.front()[0]);
      EXPECT_NEAR(d.first, r.start->first, 1e-9);
      EXPECT_NEAR(d.second, r.start->second, 1e-9);
    }
    if (r.end) {
      // The end tangent points the way the curve travels, so it is taken from the last control
      // point to the last point.
      const auto d = direction(s.controls.back()[1], s.points.back());
      EXPECT_NEAR(d.first, r.end->first, 1e-9);
      EXPECT_NEAR(d.second, r.end->second, 1e-9);
    }
  }

  // A closed spline through the corners of a square runs round them evenly,
  // with no corner where it starts again.
  const auto loop = shapes_of(dxf({"0", "SPLINE", "70", "9", "71", "3", "11", "0", "21", "0", "11", "10", "21", "0",
                                   "11", "10", "21", "10", "11", "0", "21", "10"}));
  ASSERT_EQ(loop.size(), 1u);
  const imports::DxfShape& ring = loop[0];
  EXPECT_TRUE(ring.closed);
  // Four fit points make four cubics, and the fifth point is the first one repeated to close the
  // ring.
  ASSERT_EQ(ring.points.size(), 5u);
  ASSERT_EQ(ring.controls.size(), 4u);
  const auto ring_box = imports::dxf_bounds(loop);
  ASSERT_TRUE(ring_box);
  // By symmetry the controls of each side lie 2.5 outside the square, and a cubic with equal
  // control offsets reaches three quarters of that at its middle: 1.875.
  EXPECT_NEAR(ring_box->x0, -1.875, 1e-9);
  EXPECT_NEAR(ring_box->y0, -1.875, 1e-9);
  EXPECT_NEAR(ring_box->x1, 11.875, 1e-9);
  EXPECT_NEAR(ring_box->y1, 11.875, 1e-9);
  const auto& [sx, sy] = ring.points.front();
  const auto& [ox, oy] = ring.controls.front()[0];
  const auto& [ix, iy] = ring.controls.back()[1];
  // The control leaving the start and the one arriving there must be mirror images about it, equal
  // in both direction and length, or the ring would show a seam.
  EXPECT_NEAR(ox - sx, sx - ix, 1e-9);
  EXPECT_NEAR(oy - sy, sy - iy, 1e-9);
}

// A chain of blocks, each placing the next; the last holds one line.
std::string nested_blocks(int levels) {
  // B0 holds the line and each later block places the one before it, so the line ends up inside as
  // many blocks as levels says. At least one level is needed, since the drawing places the block
  // numbered levels - 1.
  std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDBLK\n";
  for (int i = 1; i < levels; ++i)
    text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n10\n0\n20\n0\n0\nINSERT\n2\nB" + std::to_string(i - 1) +
            "\n10\n0\n20\n0\n0\nENDBLK\n";
  return text + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB" + std::to_string(levels - 1) +
         "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
}

// Files that ask for endless or unbounded work, and block nesting at and
// past the reader's depth: each answers within the import's budget, with
// the drawing or the sentence a user reads.
TEST(IoDxfImport, HostileFilesAnswerWithinTheBudget) {
  struct Row {
    std::string what, text;
    std::optional<std::string> refusal;  // the sentence, when it fails
    std::size_t layers;
    bool partial;
  };
  // The last two rows sit on either side of the depth bound: 16 blocks are followed to the line,
  // 17 are not.
  const std::vector<Row> rows = {
      {"a million by a million placements of an empty block",
       import_test::fixture("dxf-minsert-empty-block-hang.dxf"), "No supported DXF entities found.", 0, false},
      // Only the placements at 0 and 1e308 on each side are numbers; the
      // rest lie past them and draw nothing.
      {"a million placements a 1e308 apart", import_test::fixture("dxf-minsert-spacing-1e308.dxf"), std::nullopt, 4,
       false},
      {"blocks placing blocks ten times, sixteen deep", import_test::fixture("dxf-block-fanout-1e16.dxf"),
       std::nullopt, 0, true},
      {"a line as deep in blocks as the reader goes", nested_blocks(16), std::nullopt, 1, false},
      {"a line one block deeper", nested_blocks(17), std::nullopt, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    editor::Editor ed(100, 100);
    const auto got = imports::load_dxf(ed, r.text, "hostile.dxf");
    if (r.refusal) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.message(), *r.refusal);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(got->partial, r.partial);
    // Zero in the table leaves the count unchecked, as the fan-out row draws as much as the budget
    // allows.
    if (r.layers > 0) EXPECT_EQ(ed.document().layers.size(), r.layers);
    if (r.partial) EXPECT_EQ(ed.import_note(), std::optional<std::string>(imports::kImportedInPart));
    // The line was cut off by the depth bound and nothing else was drawn, yet the load succeeds
    // with an empty document and the note, not with the refusal for a file without entities.
    if (r.what == "a line one block deeper") EXPECT_TRUE(ed.document().layers.empty());
  }
}

// The drawing is written as the oldest DXF most cutting programs read: no
// handles or tables, each outline an old-style polyline of vertices.
TEST(IoDxfExport, PolylinesAndUnits) {
  auto doc = io_fixture::page(96, 96);
  // An empty page still gives a complete file with both sections, and pixels write no unit entry
  // in the header.
  EXPECT_EQ(exports::write_dxf(doc, exports::DxfUnits::Px),
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  io_fixture::add(doc, io_fixture::rect(0, 0, 96, 48));
  const std::string mm = exports::write_dxf(doc, exports::DxfUnits::Mm);
  EXPECT_NE(mm.find("9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"), std::string::npos);
  // The page is 96 high, or 25.4 mm, and y is turned to point up, so the rectangle's top left
  // corner at (0, 0) is written as (0, 25.4). Lengths are converted to millimetres and written
  // with four decimals.
  EXPECT_NE(mm.find("0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0000\n20\n0.0000\n30\n0.0000\n70\n1\n"
                    "0\nVERTEX\n8\n0\n10\n0.0000\n20\n25.4000\n30\n0.0000\n"
                    "0\nVERTEX\n8\n0\n10\n25.4000\n20\n25.4000\n30\n0.0000\n"),
            std::string::npos);
  EXPECT_EQ(mm.find("LWPOLYLINE"), std::string::npos);
  // The vertices of a polyline end with SEQEND, which must come before the section closes.
  EXPECT_NE(mm.find("0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n"), std::string::npos);
}

}  // namespace
