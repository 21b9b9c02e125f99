/*
 * Feeds short SVG texts and a few fixture files to the importer and compares the resulting
 * document: its size, layers, objects, transforms and paint. Most tests are tables whose rows hold
 * a fragment and the expected outcome; the fragment is wrapped in a root element, imported and
 * read back through small helpers. Others call the parsers for paint, numbers, transforms and
 * style directly, without a document around them. The tests of limits use the reading that also
 * reports whether it was partial, and repeat the work on a parsed tree to see that both entry
 * points agree.
 */
#include "zarvik-core/svg/svg.h"

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/object_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using model::Color;

// Binary mode keeps the bytes as stored, line ends included. A file that cannot be opened gives an
// empty string without a failure here, so a wrong fixture name shows up only in the checks that
// follow. KV_FIXTURES has to be defined by the build as a string literal.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(KV_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Uses EXPECT because the ASSERT macros need a function that returns nothing. After a failed
// import the caller goes on with an empty document, so code that indexes into layers must check
// their number first.
model::Document import_ok(const std::string& text) {
  auto r = svg::import_svg(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? r.value() : model::Document{};
}

// Declares only the SVG namespace. Bodies that write xlink:href without declaring the prefix
// therefore also test that the importer accepts it undeclared.
std::string wrap(const std::string& body, const std::string& root_attrs = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attrs + ">" + body + "</svg>";
}

// The result refers into the given document, which must outlive it. When the count is wrong a
// static empty object is returned, so that callers can go on comparing fields instead of reading
// past the end of a vector.
const model::Object& only_object(const model::Document& doc) {
  static const model::Object empty;
  EXPECT_EQ(doc.layers.size(), 1u);
  if (doc.layers.size() != 1 || doc.layers[0].objects.size() != 1) return empty;
  return doc.layers[0].objects[0];
}

// Reads the style of a lone element with no import around it: nothing is inherited, and there is
// no surrounding document in which a url() could find its target.
model::Style style_of(const std::string& attrs) {
  auto tree = svg::parse_xml("<rect " + attrs + "/>");
  EXPECT_TRUE(tree.ok());
  return tree.ok() ? svg::parse_style(tree.value().root) : model::Style{};
}

TEST(SvgDocument, SizeAndResolution) {
  struct Row {
    std::string attrs;
    double w, h;
  };
  // Expected sizes are in pixels at 96 to the inch: 10mm is 10 × 96 / 25.4. A missing or unusable
  // side follows the view box's proportions, so width 60 with a 30 by 40 box gives height 80. "10
  // mm" with its space is no length; that row reaches the same width from the height, 5mm × 400 /
  // 200. Percentages give way to the view box. A resolution of 0, "abc" or "72px" is ignored,
  // while spaces around 72 are allowed.
  const Row rows[] = {
      {"", 1000, 800},
      {"width=\"200px\" height=\"100px\"", 200, 100},
      {"width=\"10mm\" height=\"5mm\" viewBox=\"0 0 400 200\"", 960 / 25.4, 480 / 25.4},
      {"width=\"1in\" height=\"2.54cm\"", 96, 96},
      {"width=\"72pt\" height=\"6pc\"", 96, 96},
      {"width=\"101.6Q\" height=\"1IN\"", 96, 96},
      // Physical sizes are what they say at any resolution; plain numbers follow it.
      {"width=\"25.4mm\" height=\"72\" data-kv-dpi=\"72\"", 96, 96},
      {"width=\"10 mm\" height=\"5mm\" viewBox=\"0 0 400 200\"", 960 / 25.4, 480 / 25.4},
      {"width=\"50%\" height=\"50%\" viewBox=\"0 0 400 200\"", 400, 200},
      // A size that is not positive falls back to the view box.
      {"width=\"-10\" height=\"0\" viewBox=\"0 0 30 40\"", 30, 40},
      {"width=\"60\" viewBox=\"0 0 30 40\"", 60, 80},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"72\"", 96, 48},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"0\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"abc\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"72px\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\" 72 \"", 96, 48},
      {"width=\" 5px \" height=\"5 px\" viewBox=\"0,0,30,40\"", 5, 5 * 40.0 / 30},
  };
  for (const auto& row : rows) {
    auto doc = import_ok(wrap("", row.attrs));
    EXPECT_DOUBLE_EQ(doc.width, row.w) << row.attrs;
    EXPECT_DOUBLE_EQ(doc.height, row.h) << row.attrs;
    EXPECT_EQ(doc.background, model::kWhite);
    // An import that creates no objects must not use up ids.
    EXPECT_EQ(doc.next_id, 1u);
    EXPECT_TRUE(doc.layers.empty());
  }
  // Here the resolution comes from the caller, not from the file: 72 units at 72 to the inch are
  // one inch, 96 pixels.
  auto r = svg::import_svg_with_dpi(wrap("", "width=\"72\" height=\"72\""), 72);
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(r.value().width, 96);
}

TEST(SvgDocument, CutterNamespaceDpi) {
  auto doc = import_ok(read_fixture("cutter_dpi.svg"));
  EXPECT_DOUBLE_EQ(doc.width, 96);
  EXPECT_DOUBLE_EQ(doc.height, 48);
  const auto& obj = only_object(doc);
  // 96 / 72: the resolution found in the file scales the shapes as well as the page.
  EXPECT_DOUBLE_EQ(obj.transform[0], 4.0 / 3.0);
}

TEST(SvgDocument, GroupTransformAndIds) {
  auto doc = import_ok(wrap(
      "<g transform=\"translate(10 20)\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></g>"
      "<circle cx=\"5\" cy=\"6\" r=\"2\"/>"));
  ASSERT_EQ(doc.layers.size(), 2u);
  // Ids are given in document order, the object before the layer that holds it: 1 and 2 for the
  // rectangle, 3 and 4 for the circle, leaving 5 as the next.
  const auto& rect = doc.layers[0].objects.at(0);
  EXPECT_EQ(rect.name, "rect");
  EXPECT_EQ(rect.id, 1u);
  EXPECT_EQ(doc.layers[0].id, 2u);
  // Position goes into the transform, 10 + 1 and 20 + 2, and the geometry keeps only the size. A
  // change that left x and y in the geometry would place the shape twice.
  EXPECT_EQ(rect.transform, (model::Transform{1, 0, 0, 1, 11, 22}));
  EXPECT_EQ(rect.geometry.value, (model::Geometry{model::Primitive{model::Primitive::Rect{3, 4}}}.value));
  EXPECT_EQ(rect.origin, (model::Origin{model::Origin::Imported{"svg", std::nullopt, std::nullopt}}));
  EXPECT_EQ(doc.layers[1].objects.at(0).id, 3u);
  EXPECT_EQ(doc.layers[1].id, 4u);
  EXPECT_EQ(doc.next_id, 5u);
}

TEST(SvgDocument, DpiScalesCoordinates) {
  auto doc = import_ok(wrap("<rect x=\"3\" y=\"6\" width=\"1\" height=\"1\"/>", "data-kv-dpi=\"72\""));
  const auto& t = only_object(doc).transform;
  // The factor is 96 / 72, so x = 3 lands at 4 and y = 6 at 8.
  EXPECT_DOUBLE_EQ(t[0], 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(t[4], 4.0);
  EXPECT_DOUBLE_EQ(t[5], 8.0);
}

TEST(SvgDocument, ElementsAndConditions) {
  using P = model::Primitive;
  struct Row {
    std::string body;
    std::optional<model::Geometry> geometry;  // none: no object
  };
  auto prim = [](auto v) { return std::optional<model::Geometry>(model::Geometry{P{v}}); };
  auto poly = [](std::vector<model::Point> pts, bool closed) {
    model::SubPath sub;
    sub.closed = closed;
    for (auto p : pts) sub.anchors.push_back({p, std::nullopt, std::nullopt});
    return std::optional<model::Geometry>(model::Geometry{model::VectorPath{{sub}}});
  };
  // With both radii given the smaller one here, rx = 2, is kept; ry alone supplies 5, which is not
  // cut down to half the height at this stage. Points are read in pairs and an odd number at the
  // end is dropped: "0,0 10,0 5" keeps two points, while "0,0 10" keeps one, too few for a shape.
  // A rectangle without a height, a circle without a radius and a path that starts with no move
  // give no object at all.
  const Row rows[] = {
      {"<rect width=\"4\" height=\"2\" rx=\"2\" ry=\"5\"/>", prim(P::RoundedRect{4, 2, 2})},
      {"<rect width=\"4\" height=\"2\" ry=\"5\"/>", prim(P::RoundedRect{4, 2, 5})},
      {"<rect width=\"4\" height=\"2\" rx=\"0\"/>", prim(P::Rect{4, 2})},
      {"<rect width=\"0\" height=\"2\"/>", std::nullopt},
      {"<rect width=\"4\"/>", std::nullopt},
      {"<circle/>", std::nullopt},
      {"<ellipse rx=\"0\" ry=\"2\"/>", std::nullopt},
      {"<ellipse rx=\"3\" ry=\"2\"/>", prim(P::Ellipse{3, 2})},
      {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", prim(P::Line{{1, 2}, {3, 4}})},
      {"<polygon points=\"0,0 10,0 10,10\"/>", poly({{0, 0}, {10, 0}, {10, 10}}, true)},
      {"<polygon points=\"0,0 10\"/>", std::nullopt},
      {"<polyline points=\"0,0 10,0 5\"/>", poly({{0, 0}, {10, 0}}, false)},
      {"<path d=\"M0 0 L 10 0\"/>", poly({{0, 0}, {10, 0}}, false)},
      {"<path d=\"Q\"/>", std::nullopt},
      {"<text>hello</text>", std::nullopt},
  };
  for (const auto& row : rows) {
    auto doc = import_ok(wrap(row.body));
    if (!row.geometry) {
      EXPECT_TRUE(doc.layers.empty()) << row.body;
      continue;
    }
    EXPECT_EQ(only_object(doc).geometry, *row.geometry) << row.body;
  }
}

TEST(SvgDocument, ChildrenOfFailedShapesAreVisited) {
  auto doc = import_ok(wrap(
      "<defs><circle r=\"1\"/></defs><rect width=\"0\"><circle r=\"2\"/></rect>"
      "<path d=\"Q\"><circle r=\"3\"/></path><image><circle r=\"4\"/></image>"));
  // The circles within the zero-width rectangle and the faulty path come in, with radii 2 and 3.
  // Those within defs and image do not, which is why there are two layers and the second holds
  // radius 3.
  ASSERT_EQ(doc.layers.size(), 2u);
  EXPECT_EQ(doc.layers[1].objects.at(0).geometry.value,
            (model::Geometry{model::Primitive{model::Primitive::Ellipse{3, 3}}}.value));
}

// The world transform of the first object, and its fill colour.
struct Placed {
  model::Transform transform;
  std::optional<Color> fill;
};

// Flattens the layers in document order, so index i is the i-th object drawn. Hidden objects are
// included, and a missing fill stays empty instead of becoming a colour.
std::vector<Placed> placed(const model::Document& doc) {
  std::vector<Placed> out;
  for (const auto& l : doc.layers)
    for (const auto& o : l.objects)
      out.push_back({o.transform, o.style.fill ? std::optional<Color>(o.style.fill->color) : std::nullopt});
  return out;
}

// Compares within a tolerance because factors such as 96 / 25.4 have no exact binary form and pass
// through several products.
void expect_transform(const model::Transform& got, const model::Transform& want, const std::string& what) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

TEST(SvgDocument, ViewBoxMapsOntoTheSize) {
  struct Row {
    std::string root;
    model::Transform rect_at_origin;
  };
  // Pixels in one millimetre, about 3.78.
  const double mm = 96 / 25.4;
  // By default the smaller scale is used and the spare room is shared: a 100 by 100 box in 100 by
  // 50 scales by 0.5, is 50 wide, and leaves 50, so x starts at 25, at 0 for xMin and at 50 for
  // xMax. With slice the larger scale, 1, applies, and the extra height of 50 is cut evenly, hence
  // -25. A box of zero width is ignored. In the 72 dpi rows the box already maps 72 units onto 96
  // pixels, so the resolution must not be multiplied in again.
  const std::vector<Row> rows = {
      {"width=\"200mm\" height=\"150mm\" viewBox=\"0 0 200 150\"", {mm, 0, 0, mm, 0, 0}},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 100 100\"", {0.5, 0, 0, 0.5, 25, 0}},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin\"", {0.5, 0, 0, 0.5, 0, 0}},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMax meet\"", {0.5, 0, 0, 0.5, 50, 0}},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\"", {1, 0, 0, 1, 0, -25}},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"", {1, 0, 0, 0.5, 0, 0}},
      {"width=\"100\" height=\"100\" viewBox=\"10 20 100 100\"", {1, 0, 0, 1, -10, -20}},
      {"width=\"100\" height=\"100\" viewBox=\"0 0 0 100\"", {1, 0, 0, 1, 0, 0}},
      {"width=\"72\" height=\"72\" viewBox=\"0 0 72 72\" data-kv-dpi=\"72\"", {4.0 / 3, 0, 0, 4.0 / 3, 0, 0}},
      {"width=\"1in\" height=\"1in\" viewBox=\"0 0 72 72\" data-kv-dpi=\"72\"", {4.0 / 3, 0, 0, 4.0 / 3, 0, 0}},
  };
  for (const Row& row : rows) {
    // The rectangle has no x, y or transform, so what it ends up with is the root's mapping and
    // nothing else.
    auto doc = import_ok(wrap("<rect width=\"60\" height=\"10\"/>", row.root));
    ASSERT_EQ(placed(doc).size(), 1u) << row.root;
    expect_transform(placed(doc)[0].transform, row.rect_at_origin, row.root);
  }
  // The 60 unit wide rectangle of a 200 mm wide drawing is 60 mm wide.
  auto doc = import_ok(wrap("<rect width=\"60\" height=\"10\"/>", rows[0].root));
  EXPECT_NEAR(doc.width, 200 * mm, 1e-9);
  EXPECT_NEAR(doc.height, 150 * mm, 1e-9);
  EXPECT_NEAR(60 * placed(doc)[0].transform[0], 60 * mm, 1e-9);
}

TEST(SvgDocument, SizeFallsBackToTheContent) {
  struct Row {
    std::string root;
    double w, h;
  };
  // The content reaches 10 + 20 = 30 across and 20 + 30 = 50 down. One bad side discards the other
  // too: the height of 20 beside a width of -5 is not kept. A root that states no size at all gets
  // the default 1000 by 800, whatever it contains.
  const std::vector<Row> rows = {
      {"width=\"0\" height=\"0\"", 30, 50},
      {"width=\"-5\" height=\"20\"", 30, 50},
      {"", 1000, 800},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap("<rect x=\"10\" y=\"20\" width=\"20\" height=\"30\"/>", row.root));
    EXPECT_DOUBLE_EQ(doc.width, row.w) << row.root;
    EXPECT_DOUBLE_EQ(doc.height, row.h) << row.root;
  }
}

TEST(SvgDocument, LengthsWithUnits) {
  struct Row {
    std::string x;  // the rectangle's x
    double expected;
  };
  // 10% is taken of the width of 200, 2em is twice the font size of 20, and an ex counts as half
  // an em, so 3ex is 30. Text that is not wholly a number with a known unit, such as "5 mm" or
  // "44mmx", leaves x at 0 without losing the rectangle. In "1e1mm" the e belongs to the number.
  const std::vector<Row> rows = {
      {"12", 12},       {"12px", 12},        {"1in", 96},          {"2.54cm", 96},    {"25.4mm", 96},
      {"72pt", 96},     {"6pc", 96},         {"101.6q", 96},       {"10%", 20},       {"2em", 40},
      {"3ex", 30},      {"5 mm", 0},         {"44mmx", 0},         {"mm", 0},         {"1e1mm", 960 / 25.4},
  };
  for (const Row& row : rows) {
    // The view box equals the size, so the root adds no scale and the transform's x is the length
    // itself. The font size sits on the group, which makes em and ex depend on inheritance.
    auto doc = import_ok(wrap("<g font-size=\"20\"><rect x=\"" + row.x + "\" width=\"1\" height=\"1\"/></g>",
                              "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\""));
    ASSERT_EQ(placed(doc).size(), 1u) << row.x;
    EXPECT_NEAR(placed(doc)[0].transform[4], row.expected, 1e-9) << row.x;
  }
}

TEST(SvgDocument, WhatIsNeverDrawn) {
  // What is not shown comes in as hidden objects, as the file keeps it;
  // what is never drawn (definitions, failed conditions) does not come in.
  struct Row {
    std::string body;
    std::size_t shown, hidden;
  };
  // A descendant can undo visibility but not display: visible inside a hidden group counts as
  // shown, inline inside display none stays hidden. A language list passes when one entry fits, as
  // en-GB does beside fr. In the row with three uses of one definition, two copies come in hidden
  // and one shown, and the definition itself adds nothing.
  const std::vector<Row> rows = {
      {"<defs><rect width=\"5\" height=\"5\"/></defs>", 0, 0},
      {"<clipPath><rect width=\"5\" height=\"5\"/></clipPath>", 0, 0},
      {"<mask><rect width=\"5\" height=\"5\"/></mask>", 0, 0},
      {"<symbol><rect width=\"5\" height=\"5\"/></symbol>", 0, 0},
      {"<marker><path d=\"M0 0 L5 5\"/></marker>", 0, 0},
      {"<pattern><circle r=\"3\"/></pattern>", 0, 0},
      {"<g display=\"none\"><rect width=\"5\" height=\"5\"/></g>", 0, 1},
      {"<g style=\"display:none\"><rect width=\"5\" height=\"5\"/></g>", 0, 1},
      // Nothing inside what is not displayed shows, whatever it declares.
      {"<g display=\"none\"><g display=\"inline\"><rect width=\"5\" height=\"5\" visibility=\"visible\"/></g></g>",
       0, 1},
      {"<rect width=\"5\" height=\"5\" display=\"none\"/><rect width=\"5\" height=\"5\"/>", 1, 1},
      {"<rect width=\"5\" height=\"5\" visibility=\"hidden\"/>", 0, 1},
      {"<rect width=\"5\" height=\"5\" style=\"visibility:collapse\"/>", 0, 1},
      {"<g visibility=\"hidden\"><rect width=\"5\" height=\"5\" visibility=\"visible\"/></g>", 1, 0},
      {"<g visibility=\"hidden\"><rect width=\"5\" height=\"5\"/><circle r=\"2\"/></g>", 0, 2},
      {"<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><use href=\"#r\" display=\"none\"/>"
       "<use href=\"#r\" visibility=\"hidden\"/><use href=\"#r\"/>",
       1, 2},
      {"<rect width=\"5\" height=\"5\" systemLanguage=\"en-GB, fr\"/>", 1, 0},
      {"<rect width=\"5\" height=\"5\" systemLanguage=\"ru-RU\"/>", 0, 0},
      {"<rect width=\"5\" height=\"5\" requiredExtensions=\"urn:x\"/>", 0, 0},
      {"<switch><rect width=\"5\" height=\"5\" systemLanguage=\"ru\"/><rect width=\"6\" height=\"6\"/>"
       "<rect width=\"7\" height=\"7\"/></switch>", 1, 0},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap(row.body));
    std::size_t shown = 0, hidden = 0;
    for (const auto& l : doc.layers)
      for (const auto& o : l.objects) ++(o.visible ? shown : hidden);
    EXPECT_EQ(shown, row.shown) << row.body;
    EXPECT_EQ(hidden, row.hidden) << row.body;
  }
  // A drawing whose root is for another language draws nothing.
  EXPECT_TRUE(import_ok(wrap("<rect width=\"5\" height=\"5\"/>", "systemLanguage=\"ru-RU\"")).layers.empty());
  // Hidden content does not count towards the size taken from the content.
  auto sized = import_ok(wrap("<rect width=\"50\" height=\"40\"/><rect width=\"500\" height=\"400\" "
                              "visibility=\"hidden\"/>", "width=\"0\" height=\"0\""));
  EXPECT_DOUBLE_EQ(sized.width, 50);
  EXPECT_DOUBLE_EQ(sized.height, 40);
}

// Small files that an independent reader draws as the comment says.
TEST(SvgDocument, ReaderCases) {
  const Color green{0, 128, 0, 255};
  struct Row {
    std::string file;
    std::size_t shown, hidden;
    std::optional<Color> fill;  // of the one shown object
  };
  const Row rows[] = {
      // Nothing drawn: the root is not displayed; its content stays, hidden.
      {"display_none_root.svg", 0, 1, std::nullopt},
      // The rectangle, not the unknown element before it.
      {"switch_unknown_child.svg", 1, 0, green},
      // A green fill past a comment in the style attribute.
      {"style_comment.svg", 1, 0, green},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const auto doc = import_ok(read_fixture(row.file));
    // Pointers into the document's own objects, valid because it is const and lives to the end of
    // the row.
    std::vector<const model::Object*> shown;
    std::size_t hidden = 0;
    for (const auto& l : doc.layers)
      for (const auto& o : l.objects) {
        if (o.visible) shown.push_back(&o);
        else ++hidden;
      }
    // Has to stop the test on a mismatch: shown[0] is read below, and rows that name a fill expect
    // exactly one shown object.
    ASSERT_EQ(shown.size(), row.shown);
    EXPECT_EQ(hidden, row.hidden);
    if (row.fill) {
      ASSERT_TRUE(shown[0]->style.fill);
      EXPECT_EQ(shown[0]->style.fill->color, *row.fill);
    }
  }
}

TEST(SvgDocument, SwitchPicksTheFirstKnownChildThatApplies) {
  // The width of the rectangle drawn, 0 for none.
  struct Row {
    std::string children;
    double width;
  };
  // Width 9 marks a rectangle that must not be picked. Elements that are not known are passed over
  // even when their language fits, and a rect from another namespace is not known either. A known
  // child whose language fails is passed over too, so the third width wins in its row. If no child
  // qualifies, nothing is drawn.
  const Row rows[] = {
      {"<foo/><rect width=\"2\" height=\"1\"/>", 2},
      {"<foo systemLanguage=\"en\"><rect width=\"9\" height=\"1\"/></foo><rect width=\"2\" height=\"1\"/>", 2},
      {"<x:rect xmlns:x=\"urn:other\" width=\"9\" height=\"1\"/><rect width=\"2\" height=\"1\"/>", 2},
      {"<g systemLanguage=\"ru\"><rect width=\"9\" height=\"1\"/></g><g><rect width=\"3\" height=\"1\"/></g>", 3},
      {"<rect width=\"4\" height=\"1\" requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape\"/>", 4},
      // A known element that draws nothing is still the one chosen.
      {"<text>a</text><rect width=\"2\" height=\"1\"/>", 0},
      {"<foo/><bar/>", 0},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap("<switch>" + row.children + "</switch>"));
    if (row.width == 0) {
      EXPECT_TRUE(doc.layers.empty()) << row.children;
      continue;
    }
    // The shape lies two variants deep, first the kind of geometry and then the kind of primitive.
    // Each step is asserted before the pointer is followed.
    const auto* rect = std::get_if<model::Primitive>(&only_object(doc).geometry.value);
    ASSERT_TRUE(rect) << row.children;
    const auto* r = std::get_if<model::Primitive::Rect>(&rect->value);
    ASSERT_TRUE(r) << row.children;
    EXPECT_DOUBLE_EQ(r->width, row.width) << row.children;
  }
}

TEST(SvgDocument, UsePlacesItsReference) {
  struct Row {
    std::string body;
    std::vector<model::Transform> transforms;
  };
  // The use's own transform is applied outside its x and y: scale(2) over 10 + 1 and 20 + 2 gives
  // 22 and 44. For the symbol, a 10 by 10 box in 40 by 20 scales by 2 and is 20 wide, so half of
  // the spare 20 plus x = 5 gives 15. References that cannot be found or that point into another
  // file draw nothing and are no error.
  const std::vector<Row> rows = {
      {"<defs><rect id=\"r\" x=\"1\" y=\"2\" width=\"5\" height=\"5\"/></defs>"
       "<use href=\"#r\" x=\"10\" y=\"20\" transform=\"scale(2)\"/>",
       {{2, 0, 0, 2, 22, 44}}},
      {"<defs><g id=\"g\" transform=\"translate(1 0)\"><circle r=\"1\"/><circle cx=\"5\" r=\"1\"/></g></defs>"
       "<use xlink:href=\"#g\" y=\"3\"/><use xmlns:l=\"http://www.w3.org/1999/xlink\" l:href=\"#g\" y=\"6\"/>",
       {{1, 0, 0, 1, 1, 3}, {1, 0, 0, 1, 6, 3}, {1, 0, 0, 1, 1, 6}, {1, 0, 0, 1, 6, 6}}},
      // A symbol's view box fits the size the use gives it.
      {"<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></symbol>"
       "<use href=\"#s\" x=\"5\" width=\"40\" height=\"20\"/>",
       {{2, 0, 0, 2, 15, 0}}},
      {"<use href=\"#missing\"/><use href=\"other.svg#r\"/>", {}},
      // A symbol takes no transform of its own.
      {"<symbol id=\"t\" transform=\"scale(3)\"><rect width=\"1\" height=\"1\"/></symbol><use href=\"#t\"/>",
       {{1, 0, 0, 1, 0, 0}}},
      // A use inside what it refers to, and two uses of each other, draw
      // what lies outside the loop once.
      {"<g id=\"a\"><rect width=\"1\" height=\"1\"/><use href=\"#a\" x=\"5\"/></g>", {{1, 0, 0, 1, 0, 0}}},
      {"<defs><g id=\"p\"><use href=\"#q\"/></g><g id=\"q\"><use href=\"#p\"/><circle r=\"1\"/></g></defs>"
       "<use href=\"#p\"/>",
       {{1, 0, 0, 1, 0, 0}}},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap(row.body));
    const auto got = placed(doc);
    ASSERT_EQ(got.size(), row.transforms.size()) << row.body;
    for (std::size_t i = 0; i < got.size(); ++i) expect_transform(got[i].transform, row.transforms[i], row.body);
  }
}

// Definitions of `leaf` with id l0 and groups l1 .. l`levels`, each of ten
// uses of the one before, then a use of the last.
std::string uses_of_uses(const std::string& leaf, int levels) {
  // The leaf must carry the id l0, since level 1 refers to it by that name. Text grows by ten uses
  // a level while the drawn count grows tenfold: six levels are about sixty short elements that
  // unfold into a million.
  std::string body = "<defs>" + leaf;
  for (int level = 1; level <= levels; ++level) {
    body += "<g id=\"l" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k) body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    body += "</g>";
  }
  return body + "</defs><use href=\"#l" + std::to_string(levels) + "\"/>";
}

TEST(SvgDocument, UsesOfUsesAreBounded) {
  // Ten uses of ten uses of ... twelve levels deep would be 10^12 shapes.
  const std::string body = uses_of_uses("<circle id=\"l0\" r=\"1\"/>", 12);
  const auto reading = svg::read_svg(wrap(body), 96);
  ASSERT_TRUE(reading.ok());
  // Stopping at the cap keeps what was drawn before it; an import that threw everything away would
  // fail here.
  EXPECT_GT(placed(reading->document).size(), 0u);
  EXPECT_LE(placed(reading->document).size(), 100000u);
  EXPECT_TRUE(reading->partial);
}

// A cap that left part of the file undrawn says so; a file that errs (a use
// of itself) is drawn whole as far as it can be drawn.
TEST(SvgDocument, CapsMarkTheImportPartial) {
  // `n` uses, each of a group holding the next, around one circle.
  const auto chain = [](int n) {
    // The last definition is c(n - 1) and the closing use refers to it, so n counts that use as
    // well: chain(1) is one use of the group with the circle.
    std::string body = "<defs><g id=\"c0\"><circle r=\"1\"/></g>";
    for (int k = 1; k < n; ++k)
      body += "<g id=\"c" + std::to_string(k) + "\"><use href=\"#c" + std::to_string(k - 1) + "\"/></g>";
    return body + "</defs><use href=\"#c" + std::to_string(n - 1) + "\"/>";
  };
  // Ten uses of ten uses of empty groups: a million elements, none drawn.
  const std::string wide =
      "<rect width=\"1\" height=\"1\"/>" + uses_of_uses("<g id=\"l0\"/>", 6) + "<circle r=\"1\"/>";
  struct Row {
    std::string body;
    bool partial;
    std::size_t shapes;
  };
  // Sixteen nested uses are followed and a seventeenth is not; as the circle sits at the innermost
  // end, the longer chain draws nothing. In the wide case the two shapes are the rectangle before
  // the uses and the circle after them. The group that uses itself is not partial: the loop is an
  // error in the file, not a limit reached.
  const std::vector<Row> rows = {
      {chain(16), false, 1},
      {chain(17), true, 0},
      // The cap on elements drawn through uses ends the uses; what follows
      // them is still read.
      {wide, true, 2},
      {"<g id=\"a\"><rect width=\"1\" height=\"1\"/><use href=\"#a\" x=\"5\"/></g>", false, 1},
      {"<rect width=\"1\" height=\"1\"/>", false, 1},
  };
  for (const Row& row : rows) {
    const auto reading = svg::read_svg(wrap(row.body), 96);
    // Messages quote only the start of the body, since the chains and nested groups run long.
    ASSERT_TRUE(reading.ok()) << row.body.substr(0, 80);
    EXPECT_EQ(reading->partial, row.partial) << row.body.substr(0, 80);
    EXPECT_EQ(placed(reading->document).size(), row.shapes) << row.body.substr(0, 80);
    // The same body goes through the tree import, whose return value is the partial flag itself.
    auto tree = svg::parse_xml(wrap(row.body));
    ASSERT_TRUE(tree.ok());
    model::Document doc;
    EXPECT_EQ(svg::import_document(tree->root, model::kIdentity, 1.0, doc), row.partial);
  }
}

// A ring of two subpaths drawn the same way round: under the even-odd rule
// its hole stays open, under the default non-zero rule it is filled.
TEST(SvgDocument, FillRuleOfPaths) {
  // Each ring has its subpaths running in the same direction, so the plain winding count at a
  // hole's centre is 2, not 0.
  const std::string ring = "d=\"M0 0H10V10H0Z M2 2H8V8H2Z\"";
  const std::string three = "d=\"M0 0H30V30H0Z M5 5H25V25H5Z M10 10H20V20H10Z\"";
  struct Row {
    std::string body;
    std::vector<curve::Point> filled, open;
  };
  // In the ring, (1,1) lies in the band and (5,5) in the hole. With three nested squares (15,15)
  // is inside all of them, an odd number and so filled, while (7,7) is inside two and so open.
  const Row rows[] = {
      {"<path " + ring + "/>", {{1, 1}, {5, 5}}, {}},
      {"<path fill-rule=\"nonzero\" " + ring + "/>", {{1, 1}, {5, 5}}, {}},
      {"<path fill-rule=\"evenodd\" " + ring + "/>", {{1, 1}}, {{5, 5}}},
      {"<path style=\"fill-rule: evenodd\" " + ring + "/>", {{1, 1}}, {{5, 5}}},
      {"<g fill-rule=\"evenodd\"><path " + ring + "/></g>", {{1, 1}}, {{5, 5}}},
      {"<g fill-rule=\"evenodd\"><path fill-rule=\"nonzero\" " + ring + "/></g>", {{1, 1}, {5, 5}}, {}},
      {"<path fill-rule=\"evenodd\" " + three + "/>", {{1, 1}, {15, 15}}, {{7, 7}}},
      // Subpaths already drawn the other way round stay so.
      {"<path fill-rule=\"evenodd\" d=\"M0 0H10V10H0Z M2 2V8H8V2Z\"/>", {{1, 1}}, {{5, 5}}},
      {"<polygon fill-rule=\"evenodd\" points=\"0,0 10,0 10,10 0,10\"/>", {{5, 5}}, {}},
  };
  for (const Row& row : rows) {
    const auto doc = import_ok(wrap(row.body));
    // The winding count knows nothing of the even-odd rule. A hole reads 0 only if the imported
    // outline runs against the one around it, +1 and -1, so the import has to express the rule
    // through the subpaths' direction.
    const curve::BezPath path = object_paths::world_path(only_object(doc));
    for (auto p : row.filled) EXPECT_NE(curve::winding(path, p), 0) << row.body << " at " << p.x << "," << p.y;
    for (auto p : row.open) EXPECT_EQ(curve::winding(path, p), 0) << row.body << " at " << p.x << "," << p.y;
  }
}

// Counts anchors of vector paths only; rectangles, ellipses and other primitives add nothing.
std::size_t anchors_of(const model::Document& doc) {
  std::size_t n = 0;
  for (const auto& l : doc.layers)
    for (const auto& o : l.objects)
      if (const auto* vp = std::get_if<model::VectorPath>(&o.geometry.value))
        for (const auto& sub : vp->subpaths) n += sub.anchors.size();
  return n;
}

// Uses that copy a long path count what they copy: ten uses of ten uses of
// ten uses of a path of 20,000 segments would be twenty million anchors.
TEST(SvgDocument, UsesCountTheElementsTheyCopy) {
  // One copy has 20,001 anchors, the start and one for each segment. Group g makes that about
  // 200,000, h about two million and k about twenty million, from a file with only 31 uses.
  std::string d = "M0 0";
  for (int i = 0; i < 20000; ++i) d += " l1 1";
  std::string body = "<defs><path id=\"p\" d=\"" + d + "\"/><g id=\"g\">";
  for (int i = 0; i < 10; ++i) body += "<use href=\"#p\"/>";
  body += "</g><g id=\"h\">";
  for (int i = 0; i < 10; ++i) body += "<use href=\"#g\"/>";
  body += "</g><g id=\"k\">";
  for (int i = 0; i < 10; ++i) body += "<use href=\"#h\"/>";
  body += "</g></defs><use href=\"#k\"/><rect width=\"1\" height=\"1\"/>";
  const auto reading = svg::read_svg(wrap(body), 96);
  ASSERT_TRUE(reading.ok());
  EXPECT_TRUE(reading->partial);
  EXPECT_GT(anchors_of(reading->document), 0u);
  // At most 199 whole copies fit under this bound, so a limit that counted objects alone, of which
  // there are only 1,000, would not hold it.
  EXPECT_LE(anchors_of(reading->document), 4'000'000u);
  // What follows the uses is still read.
  const auto& last = reading->document.layers.back().objects.back();
  EXPECT_EQ(last.name, "rect");
}

// The caller's budget is asked before each object with the elements it
// holds; once it says no, the reading ends there and is partial.
TEST(SvgDocument, TheCallersBudgetEndsTheReading) {
  // Five objects with different element counts, so the numbers passed to the budget can be told
  // apart by position.
  const std::string body =
      "<rect width=\"1\" height=\"1\"/><path d=\"M0 0L1 1L2 0Z\"/><polyline points=\"0,0 1,1\"/>"
      "<circle r=\"1\"/><rect width=\"2\" height=\"2\"/>";
  struct Row {
    std::size_t allowed;  // objects the budget lets in
    bool partial;
  };
  for (const Row row : {Row{0, true}, Row{2, true}, Row{3, true}, Row{5, false}}) {
    std::vector<std::size_t> asked;
    // The request is noted before it is answered, so a refused one is counted as well. The length
    // of the list is also the budget's counter: with 2 allowed, the third request is the first to
    // get a no.
    const svg::Admit admit = [&](std::size_t elements) {
      asked.push_back(elements);
      return asked.size() <= row.allowed;
    };
    const auto reading = svg::read_svg(wrap(body), 96, admit);
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->partial, row.partial) << row.allowed;
    EXPECT_EQ(placed(reading->document).size(), row.allowed);
    // Asked once more than it allowed, and not again after saying no.
    EXPECT_EQ(asked.size(), std::min<std::size_t>(row.allowed + 1, 5)) << row.allowed;
    // Only rows that allow two or more get as far as a third request. The polyline has two anchors
    // and one subpath, which makes 3.
    if (asked.size() >= 3) {
      EXPECT_EQ(asked[1], 4u) << "three anchors and their subpath";
      EXPECT_EQ(asked[2], 3u);
    }
    auto tree = svg::parse_xml(wrap(body));
    ASSERT_TRUE(tree.ok());
    model::Document doc;
    // The callback holds this list by reference and counts by its length. Without clearing it the
    // second import would start with its budget already used.
    asked.clear();
    EXPECT_EQ(svg::import_document(tree->root, model::kIdentity, 1.0, doc, admit), row.partial);
    EXPECT_EQ(placed(doc).size(), row.allowed);
  }
}

TEST(SvgStyle, InheritedPaint) {
  const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  struct Row {
    std::string group, shape;
    std::optional<Color> fill, stroke;
    double width;
  };
  // A plain group stands between the styled one and the shape, so values have to pass through more
  // than one level. An opacity of 0.5 gives 127.5, rounded up to 128. currentColor is inherited as
  // a keyword and resolved at the shape: the group's colour is red, but the shape's own blue is
  // what fills it. A fill of inherit takes over the group's none. Where no stroke is expected the
  // width is not compared.
  const std::vector<Row> rows = {
      {"fill=\"red\" stroke=\"blue\" stroke-width=\"3\"", "", red, blue, 3},
      {"style=\"fill:red;stroke:blue\"", "fill=\"none\"", std::nullopt, blue, 1},
      {"fill=\"red\" fill-opacity=\"0.5\"", "", Color{255, 0, 0, 128}, std::nullopt, 0},
      {"fill=\"none\"", "fill=\"inherit\"", std::nullopt, std::nullopt, 0},
      {"color=\"red\"", "fill=\"currentColor\" stroke=\"currentcolor\"", red, red, 1},
      {"color=\"red\" fill=\"currentColor\"", "color=\"blue\"", blue, std::nullopt, 0},
      {"stroke=\"red\" stroke-linecap=\"round\" stroke-linejoin=\"bevel\"", "", Color{0, 0, 0, 255}, red, 1},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap("<g " + row.group + "><g><rect width=\"5\" height=\"5\" " + row.shape + "/></g></g>"));
    const auto& o = only_object(doc);
    const std::string what = row.group + " / " + row.shape;
    EXPECT_EQ(o.style.fill ? std::optional<Color>(o.style.fill->color) : std::nullopt, row.fill) << what;
    EXPECT_EQ(o.style.stroke ? std::optional<Color>(o.style.stroke->color) : std::nullopt, row.stroke) << what;
    if (o.style.stroke) EXPECT_DOUBLE_EQ(o.style.stroke->width, row.width) << what;
  }
  // The table has no columns for cap and join, so their inheritance is checked here on an open
  // path.
  auto capped = import_ok(wrap("<g stroke=\"red\" stroke-linecap=\"round\" stroke-linejoin=\"bevel\"><path d=\"M0 0 L5 5\"/></g>"));
  ASSERT_TRUE(only_object(capped).style.stroke);
  EXPECT_EQ(only_object(capped).style.stroke->cap, model::StrokeCap::Round);
  EXPECT_EQ(only_object(capped).style.stroke->join, model::StrokeJoin::Bevel);
}

TEST(SvgStyle, ColourForms) {
  struct Row {
    std::string text;
    std::optional<Color> expected;
  };
  // Channels outside the range are clamped: -10% gives 0, 120% gives 255, and an alpha of 2 is
  // opaque. 50% is 127.5 and rounds to 128. A hue of 360 is the same as 0, red. What follows a
  // valid colour, as icc-color does, is ignored. Text that is no colour falls back to opaque
  // black, whereas transparent means no paint at all, not black with alpha 0.
  const std::vector<Row> rows = {
      {"orange", Color{255, 165, 0, 255}},
      {"DarkSlateGray", Color{47, 79, 79, 255}},
      {"rebeccapurple", Color{102, 51, 153, 255}},
      {"grey", Color{128, 128, 128, 255}},
      {"yellowgreen", Color{154, 205, 50, 255}},
      {"aliceblue", Color{240, 248, 255, 255}},
      {"notacolour", Color{0, 0, 0, 255}},
      {"rgb(0, 128, 0)", Color{0, 128, 0, 255}},
      {"rgb(-10%, 50%, 120%)", Color{0, 128, 255, 255}},
      {"rgba(0, 127, 0, 0.5)", Color{0, 127, 0, 128}},
      {"rgba(0, 127, 0, 2)", Color{0, 127, 0, 255}},
      {"rgb(0 127 0 / 50%)", Color{0, 127, 0, 128}},
      {"rgba(0, 50%, 0, 0.5)", Color{0, 0, 0, 255}},  // numbers and percentages do not mix
      {"hsl(120, 100%, 25%)", Color{0, 128, 0, 255}},
      {"hsl(360, 100%, 25%)", Color{128, 0, 0, 255}},
      {"hsla(120, 100%, 25%, 0.5)", Color{0, 128, 0, 128}},
      {"red icc-color(acmecmyk, 0.11, 0.48, 0.83, 0.00)", Color{255, 0, 0, 255}},
      {"transparent", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(svg::parse_paint(row.text), row.expected) << row.text;
}

TEST(SvgStyle, References) {
  struct Row {
    std::string fill;
    std::optional<Color> expected;
  };
  // The paint after a url() is used when its target is missing or is no paint server; without one
  // the shape has no fill. The last row takes its colour from the circle's own color attribute,
  // red.
  const std::vector<Row> rows = {
      {"url(#lg)", Color{0, 0, 0, 255}},      // a gradient: not drawn as such
      {"url(#missing) green", Color{0, 128, 0, 255}},
      {"url(#missing)", std::nullopt},
      {"url(#missing) none", std::nullopt},
      {"url(#r)", std::nullopt},              // a rectangle is no paint
      {"url(#missing) currentColor", Color{255, 0, 0, 255}},
  };
  for (const Row& row : rows) {
    auto doc = import_ok(wrap("<defs><linearGradient id=\"lg\"/><rect id=\"r\" width=\"1\" height=\"1\"/></defs>"
                              "<circle r=\"3\" color=\"red\" fill=\"" + row.fill + "\"/>"));
    const auto& o = only_object(doc);
    EXPECT_EQ(o.style.fill ? std::optional<Color>(o.style.fill->color) : std::nullopt, row.expected) << row.fill;
  }
}

TEST(SvgDocument, Background) {
  struct Row {
    std::string attrs;
    std::optional<Color> background;
  };
  // The marked rectangle supplies the background and is not kept as an object. Without a fill
  // attribute it has the usual black, while none leaves the document without a background.
  const Row rows[] = {
      {"fill=\"red\"", Color{255, 0, 0, 255}},
      {"fill=\"none\"", std::nullopt},
      {"", Color{0, 0, 0, 255}},
      // A marker that is not displayed leaves the white artboard; one merely
      // hidden still gives its colour, as before.
      {"fill=\"red\" display=\"none\"", model::kWhite},
      {"fill=\"red\" visibility=\"hidden\"", Color{255, 0, 0, 255}},
  };
  for (const auto& row : rows) {
    auto doc = import_ok(
        wrap("<rect data-kv-background=\"\" width=\"5\" height=\"5\" " + row.attrs + "/>"));
    EXPECT_EQ(doc.background, row.background) << row.attrs;
    EXPECT_TRUE(doc.layers.empty());
  }
}

TEST(SvgDocument, Opacity) {
  struct Row {
    std::string group, shape;
    double expected;
  };
  // The group's opacity multiplies with the shape's, 0.5 × 0.5. Values are clamped to 0 and 1, and
  // unreadable text counts as 1. The style attribute comes before the plain one, and of two
  // opacity declarations in it the first wins, unlike fill, where the last one does.
  const Row rows[] = {
      {"opacity=\"0.5\"", "style=\"opacity: 0.5\"", 0.25},
      {"", "opacity=\"2\"", 1.0},
      {"", "opacity=\"-1\"", 0.0},
      {"opacity=\"0.5\"", "opacity=\"abc\"", 0.5},
      {"", "style=\"opacity:0.2;opacity:0.9\" opacity=\"0.7\"", 0.2},
      {"", "style=\"/* o */opacity:0.5\"", 0.5},
  };
  for (const auto& row : rows) {
    auto doc = import_ok(
        wrap("<g " + row.group + "><circle r=\"1\" " + row.shape + "/></g>"));
    EXPECT_DOUBLE_EQ(only_object(doc).opacity, row.expected) << row.shape;
  }
}

TEST(SvgDocument, Images) {
  auto doc = import_ok(wrap(
      "<image href=\"a.png\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
      "<image xmlns:l=\"http://www.w3.org/1999/xlink\" l:href=\"b.png\" width=\"3\" height=\"4\"/>"
      "<image xlink:href=\"c.png\" width=\"3\" height=\"4\"/>"
      "<image width=\"3\" height=\"4\"/>"
      "<image href=\"d.png\" width=\"3\"/>"));
  // Three of the five come in: an image without a reference or without a height is dropped. The
  // reference may be plain, or use a declared or an undeclared prefix.
  ASSERT_EQ(doc.layers.size(), 3u);
  const auto& first = doc.layers[0].objects.at(0);
  EXPECT_EQ(first.name, "Image");
  EXPECT_EQ(first.image, (model::ImageRef{"a.png", 3, 4}));
  EXPECT_EQ(first.transform, (model::Transform{1, 0, 0, 1, 1, 2}));
  // An image must not pick up the default black fill that other shapes get.
  EXPECT_FALSE(first.style.fill);
  EXPECT_FALSE(first.style.stroke);
  EXPECT_EQ(first.origin, (model::Origin{model::Origin::Image{}}));
  EXPECT_EQ(doc.layers[1].objects.at(0).image->href, "b.png");
  EXPECT_EQ(doc.layers[2].objects.at(0).image->href, "c.png");
}

TEST(SvgDocument, PrefixedAttributeIsNotPlain) {
  // The prefix makes foo:width a different attribute, so the rectangle has no width and draws
  // nothing.
  auto doc = import_ok(wrap("<rect xmlns:foo=\"urn:x\" foo:width=\"3\" height=\"4\"/>"));
  EXPECT_TRUE(doc.layers.empty());
}

TEST(SvgDocument, XmlFaultsAreErrors) {
  auto bad = svg::import_svg("<svg><rect></svg>");
  EXPECT_FALSE(bad.ok());
  // The condition keeps message() from being called on a result that holds a document; a wrongly
  // accepted file fails here as well.
  EXPECT_FALSE(bad.ok() ? true : bad.message().empty());

  auto bomb = svg::import_svg(read_fixture("entity_bomb.svg"));
  EXPECT_FALSE(bomb.ok());

  std::string deep;
  // Deep enough that a reader which recursed for each level without a limit could run out of
  // stack. Each level takes seven characters, <g> and </g>, which is where the reserved length
  // comes from.
  const int depth = 100000;
  deep.reserve(depth * 7 + 64);
  deep += "<svg>";
  for (int i = 0; i < depth; ++i) deep += "<g>";
  for (int i = 0; i < depth; ++i) deep += "</g>";
  deep += "</svg>";
  EXPECT_FALSE(svg::import_svg(deep).ok());
}

TEST(SvgTransform, Lists) {
  struct Row {
    std::string text;
    model::Transform expected;
  };
  // The leftmost entry is outermost, so translate(10,20) scale(2) leaves the offset unscaled. An
  // entry with too few arguments is skipped on its own and its neighbours still count; an unclosed
  // one at the end is dropped the same way. rotate(90 10 0) must leave the point (10,0) where it
  // is: turned it is (0,10), and the offset (10,-10) brings it back.
  const Row rows[] = {
      {"translate(10,20) scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(10,20),scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(10,20) , scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
      {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
      {"matrix(1 2 3)", model::kIdentity},
      {"skewX(45) translate()", {1, 0, 1, 1, 0, 0}},
      {"skewY(45)", {1, 1, 0, 1, 0, 0}},
      {"skewX()", model::kIdentity},
      {"translate(1 2) scale(2", {1, 0, 0, 1, 1, 2}},
      {"rotate(90 10 0)", {0, 1, -1, 0, 10, -10}},
  };
  for (const auto& row : rows) {
    // The sine and cosine of 90 degrees and the tangent of 45 are not exact in floating point.
    auto m = svg::parse_transform(row.text);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], row.expected[i], 1e-12) << row.text << " [" << i << "]";
  }
}

TEST(SvgStyle, FillAndStroke) {
  const Color black{0, 0, 0, 255};
  struct Row {
    std::string attrs;
    std::optional<Color> fill;
    std::optional<Color> stroke;
    double width;
  };
  const Row rows[] = {
      {"", black, std::nullopt, 0},
      {"fill-opacity=\"0.5\"", black, std::nullopt, 0},
      {"stroke=\"#00f\"", black, Color{0, 0, 255, 255}, 1},
      {"fill=\"none\" stroke=\"black\"", std::nullopt, black, 1},
      {"style=\"fill:#ff000080\"", Color{255, 0, 0, 128}, std::nullopt, 0},
      {"fill=\"#ff0000\" fill-opacity=\"0.5\"", Color{255, 0, 0, 128}, std::nullopt, 0},
      {"fill=\"#ff0000\" fill-opacity=\"2\"", Color{255, 0, 0, 255}, std::nullopt, 0},
      {"fill=\"#ff0000\" fill-opacity=\"-1\"", Color{255, 0, 0, 0}, std::nullopt, 0},
      {"fill=\"#ff0000\" fill-opacity=\"x\"", Color{255, 0, 0, 255}, std::nullopt, 0},
      {"fill=\" RED \"", Color{255, 0, 0, 255}, std::nullopt, 0},
      {"fill=\" NONE \"", std::nullopt, std::nullopt, 0},
      {"fill=\"url(#g)\"", black, std::nullopt, 0},
      {"fill=\"rgb(1,2,3)\"", Color{1, 2, 3, 255}, std::nullopt, 0},
      {"fill=\"rgb(1,2)\"", black, std::nullopt, 0},
      {"fill=\"#12345\"", black, std::nullopt, 0},
      {"stroke=\"red\" stroke-width=\"2px\"", black, Color{255, 0, 0, 255}, 2},
      {"stroke=\"red\" stroke-width=\"2 px\"", black, Color{255, 0, 0, 255}, 1},
      {"stroke=\"red\" stroke-width=\"1mm\"", black, Color{255, 0, 0, 255}, 96 / 25.4},
      {"stroke=\"red\" stroke-width=\"0\"", black, Color{255, 0, 0, 255}, 0},
      {"stroke=\"red\" stroke-opacity=\"0.5\" stroke-width=\"3\"", black, Color{255, 0, 0, 128}, 3},
      {"fill=\"green\" style=\"fill:red;stroke:blue\"", Color{255, 0, 0, 255}, Color{0, 0, 255, 255}, 1},
      {"style=\"fill:red;fill:blue;junk\"", Color{0, 0, 255, 255}, std::nullopt, 0},
      // Comments are no part of a declaration.
      {"style=\"/* c */ fill:#0f0\"", Color{0, 255, 0, 255}, std::nullopt, 0},
      {"style=\"fill:/* c */#0f0\"", Color{0, 255, 0, 255}, std::nullopt, 0},
      {"style=\"fill:#0f0; /* fill:red; */\"", Color{0, 255, 0, 255}, std::nullopt, 0},
      {"style=\"fill:#0f0/*;fill:red*/\"", Color{0, 255, 0, 255}, std::nullopt, 0},
      {"style=\"fi/**/ll:#0f0\"", black, std::nullopt, 0},
      {"style=\"stroke:blue /* unclosed\"", black, Color{0, 0, 255, 255}, 1},
  };
  for (const auto& row : rows) {
    auto s = style_of(row.attrs);
    EXPECT_EQ(s.fill ? std::optional<Color>(s.fill->color) : std::nullopt, row.fill) << row.attrs;
    EXPECT_EQ(s.stroke ? std::optional<Color>(s.stroke->color) : std::nullopt, row.stroke) << row.attrs;
    if (s.stroke) {
      EXPECT_DOUBLE_EQ(s.stroke->width, row.width) << row.attrs;
      EXPECT_EQ(s.stroke->cap, model::StrokeCap::Butt);
      EXPECT_EQ(s.stroke->join, model::StrokeJoin::Miter);
      EXPECT_EQ(s.stroke->align, model::StrokeAlign::Center);
    }
  }
  auto dashed = style_of("stroke=\"red\" stroke-dasharray=\"5,,3\"");
  ASSERT_TRUE(dashed.stroke);
  // The empty entry between the two commas is skipped, not read as 0.
  EXPECT_EQ(dashed.stroke->dash, (std::vector<double>{5, 3}));
}

TEST(SvgStyle, HexColors) {
  struct Row {
    std::string text;
    std::optional<Color> expected;
  };
  // In the short forms each digit stands for itself twice: a is aa, 170, and d is dd, 221. The
  // leading # is required, and five digits fit no form. An empty result lets the caller choose its
  // own fallback.
  const Row rows[] = {
      {"#abc", Color{170, 187, 204, 255}},
      {"#abcd", Color{170, 187, 204, 221}},
      {"#AbCdEf", Color{171, 205, 239, 255}},
      {" #ff000080 ", Color{255, 0, 0, 128}},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(svg::parse_hex_color(row.text), row.expected) << row.text;
  // Takes the high digit first and accepts either case; one bad digit makes the whole byte empty.
  EXPECT_EQ(svg::hex_byte('f', 'F'), 255);
  EXPECT_EQ(svg::hex_byte('g', '0'), std::nullopt);
}

TEST(SvgStyle, Numbers) {
  struct Row {
    std::string text;
    std::vector<double> expected;
  };
  // Text is split at separators first, and a piece that is not wholly a number is dropped: "10-5"
  // gives nothing, not 10 and -5, and "1.5.5 2" keeps only the 2. The no-break space is written as
  // its two UTF-8 bytes, and the literal is broken before the 4 because a hex escape would
  // otherwise take that digit in.
  const Row rows[] = {
      {"0,0 10,0 10,10", {0, 0, 10, 0, 10, 10}},
      {"10-5", {}},
      {"1.5.5 2", {2}},
      {"1e3", {1000}},
      {"5 x 3", {5, 3}},
      {"+2\t-3\xC2\xA0" "4", {2, -3, 4}},  // a no-break space separates too
      {"", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(svg::parse_numbers(row.text), row.expected) << row.text;
  // The word inf is accepted as a number, so callers can receive values that are not finite.
  auto inf = svg::parse_numbers("inf");
  ASSERT_EQ(inf.size(), 1u);
  EXPECT_TRUE(std::isinf(inf[0]));
}

}  // namespace
