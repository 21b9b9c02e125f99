#include "zarvik-core/svg/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using model::Color;

std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(KV_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

model::Document import_ok(const std::string& text) {
  auto r = svg::import_svg(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? r.value() : model::Document{};
}

std::string wrap(const std::string& body, const std::string& root_attrs = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attrs + ">" + body + "</svg>";
}

const model::Object& only_object(const model::Document& doc) {
  static const model::Object empty;
  EXPECT_EQ(doc.layers.size(), 1u);
  if (doc.layers.size() != 1 || doc.layers[0].objects.size() != 1) return empty;
  return doc.layers[0].objects[0];
}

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
  const Row rows[] = {
      {"", 1000, 800},
      {"width=\"200px\" height=\"100px\"", 200, 100},
      {"width=\"10mm\" height=\"5mm\" viewBox=\"0 0 400 200\"", 400, 200},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"72\"", 96, 48},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"0\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"abc\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\"72px\"", 72, 36},
      {"width=\"72\" height=\"36\" data-kv-dpi=\" 72 \"", 96, 48},
      {"width=\" 5px \" height=\"5 px\" viewBox=\"0,0,30,40\"", 30, 40},
  };
  for (const auto& row : rows) {
    auto doc = import_ok(wrap("", row.attrs));
    EXPECT_DOUBLE_EQ(doc.width, row.w) << row.attrs;
    EXPECT_DOUBLE_EQ(doc.height, row.h) << row.attrs;
    EXPECT_EQ(doc.background, model::kWhite);
    EXPECT_EQ(doc.next_id, 1u);
    EXPECT_TRUE(doc.layers.empty());
  }
  auto r = svg::import_svg_with_dpi(wrap("", "width=\"72\" height=\"72\""), 72);
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(r.value().width, 96);
}

TEST(SvgDocument, CutterNamespaceDpi) {
  auto doc = import_ok(read_fixture("cutter_dpi.svg"));
  EXPECT_DOUBLE_EQ(doc.width, 96);
  EXPECT_DOUBLE_EQ(doc.height, 48);
  const auto& obj = only_object(doc);
  EXPECT_DOUBLE_EQ(obj.transform[0], 4.0 / 3.0);
}

TEST(SvgDocument, GroupTransformAndIds) {
  auto doc = import_ok(wrap(
      "<g transform=\"translate(10 20)\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></g>"
      "<circle cx=\"5\" cy=\"6\" r=\"2\"/>"));
  ASSERT_EQ(doc.layers.size(), 2u);
  const auto& rect = doc.layers[0].objects.at(0);
  EXPECT_EQ(rect.name, "rect");
  EXPECT_EQ(rect.id, 1u);
  EXPECT_EQ(doc.layers[0].id, 2u);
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

TEST(SvgDocument, ChildrenOfFailedShapesAndDefsAreVisited) {
  auto doc = import_ok(wrap(
      "<defs><circle r=\"1\"/></defs><rect width=\"0\"><circle r=\"2\"/></rect>"
      "<path d=\"Q\"><circle r=\"3\"/></path><image><circle r=\"4\"/></image>"));
  ASSERT_EQ(doc.layers.size(), 3u);
  EXPECT_EQ(doc.layers[2].objects.at(0).geometry.value,
            (model::Geometry{model::Primitive{model::Primitive::Ellipse{3, 3}}}.value));
}

TEST(SvgDocument, Background) {
  struct Row {
    std::string attrs;
    std::optional<Color> background;
  };
  const Row rows[] = {
      {"fill=\"red\"", Color{255, 0, 0, 255}},
      {"fill=\"none\"", std::nullopt},
      {"", Color{0, 0, 0, 255}},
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
  const Row rows[] = {
      {"opacity=\"0.5\"", "style=\"opacity: 0.5\"", 0.25},
      {"", "opacity=\"2\"", 1.0},
      {"", "opacity=\"-1\"", 0.0},
      {"opacity=\"0.5\"", "opacity=\"abc\"", 0.5},
      {"", "style=\"opacity:0.2;opacity:0.9\" opacity=\"0.7\"", 0.2},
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
  ASSERT_EQ(doc.layers.size(), 3u);
  const auto& first = doc.layers[0].objects.at(0);
  EXPECT_EQ(first.name, "Image");
  EXPECT_EQ(first.image, (model::ImageRef{"a.png", 3, 4}));
  EXPECT_EQ(first.transform, (model::Transform{1, 0, 0, 1, 1, 2}));
  EXPECT_FALSE(first.style.fill);
  EXPECT_FALSE(first.style.stroke);
  EXPECT_EQ(first.origin, (model::Origin{model::Origin::Image{}}));
  EXPECT_EQ(doc.layers[1].objects.at(0).image->href, "b.png");
  EXPECT_EQ(doc.layers[2].objects.at(0).image->href, "c.png");
}

TEST(SvgDocument, PrefixedAttributeIsNotPlain) {
  auto doc = import_ok(wrap("<rect xmlns:foo=\"urn:x\" foo:width=\"3\" height=\"4\"/>"));
  EXPECT_TRUE(doc.layers.empty());
}

TEST(SvgDocument, XmlFaultsAreErrors) {
  auto bad = svg::import_svg("<svg><rect></svg>");
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.ok() ? true : bad.message().empty());

  auto bomb = svg::import_svg(read_fixture("entity_bomb.svg"));
  EXPECT_FALSE(bomb.ok());

  std::string deep;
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
  const Row rows[] = {
      {"translate(10,20) scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(10,20),scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(10,20) , scale(2)", {2, 0, 0, 2, 10, 20}},
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
      {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
      {"matrix(1 2 3)", model::kIdentity},
      {"skewX(30) translate()", model::kIdentity},
      {"translate(1 2) scale(2", {1, 0, 0, 1, 1, 2}},
      {"rotate(90 10 0)", {0, 1, -1, 0, 10, -10}},
  };
  for (const auto& row : rows) {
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
      {"fill=\"rgb(1,2,3)\"", black, std::nullopt, 0},
      {"fill=\"#12345\"", black, std::nullopt, 0},
      {"stroke=\"red\" stroke-width=\"2px\"", black, Color{255, 0, 0, 255}, 1},
      {"stroke=\"red\" stroke-width=\"0\"", black, Color{255, 0, 0, 255}, 0},
      {"stroke=\"red\" stroke-opacity=\"0.5\" stroke-width=\"3\"", black, Color{255, 0, 0, 128}, 3},
      {"fill=\"green\" style=\"fill:red;stroke:blue\"", Color{255, 0, 0, 255}, Color{0, 0, 255, 255}, 1},
      {"style=\"fill:red;fill:blue;junk\"", Color{0, 0, 255, 255}, std::nullopt, 0},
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
  EXPECT_EQ(dashed.stroke->dash, (std::vector<double>{5, 3}));
}

TEST(SvgStyle, HexColors) {
  struct Row {
    std::string text;
    std::optional<Color> expected;
  };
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
  EXPECT_EQ(svg::hex_byte('f', 'F'), 255);
  EXPECT_EQ(svg::hex_byte('g', '0'), std::nullopt);
}

TEST(SvgStyle, Numbers) {
  struct Row {
    std::string text;
    std::vector<double> expected;
  };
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
  auto inf = svg::parse_numbers("inf");
  ASSERT_EQ(inf.size(), 1u);
  EXPECT_TRUE(std::isinf(inf[0]));
}

}  // namespace
