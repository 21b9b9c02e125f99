#include "zarvik-fonts/layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "font_files.h"
#include "heavy_font.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-fonts/baseline.h"
#include "zarvik-fonts/registry.h"

namespace zarvik_fonts {
namespace {

const std::string kFamily = "KvLayout Sans";

TextReq request(std::string text, double size = 100) {
  registered_once(kFamily, "DejaVuSans.ttf");
  TextReq r;
  r.text = std::move(text);
  r.family = kFamily;
  r.size = size;
  return r;
}

template <class T>
T decode(const char* text) {
  auto v = json::from_json<T>(text);
  EXPECT_TRUE(v) << text << ": " << v.message();
  return v ? *v : T{};
}

void expect_near_paths(const curve::BezPath& a, const curve::BezPath& b, double tol) {
  ASSERT_EQ(a.els.size(), b.els.size());
  for (std::size_t i = 0; i < a.els.size(); ++i) {
    ASSERT_EQ(a.els[i].kind, b.els[i].kind) << i;
    for (int k = 0; k < a.els[i].point_count(); ++k) {
      EXPECT_NEAR(a.els[i].p[k].x, b.els[i].p[k].x, tol) << i;
      EXPECT_NEAR(a.els[i].p[k].y, b.els[i].p[k].y, tol) << i;
    }
  }
}

curve::Rect bounds(const curve::BezPath& p) {
  curve::Rect r{1e300, 1e300, -1e300, -1e300};
  for (const auto& el : p.els)
    for (int k = 0; k < el.point_count(); ++k) {
      r.x0 = std::min(r.x0, el.p[k].x), r.y0 = std::min(r.y0, el.p[k].y);
      r.x1 = std::max(r.x1, el.p[k].x), r.y1 = std::max(r.y1, el.p[k].y);
    }
  return r;
}

TEST(TextCommands, EmptyTextGivesAnEmptyOutlineAndABareDocument) {
  TextReq req = request("", 12);
  auto doc = text_to_paths(req);
  ASSERT_TRUE(doc) << doc.message();
  EXPECT_EQ(*doc,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"12\" viewBox=\"0 0 12 12\">\n</svg>\n");
  auto outline = text_outline(req, std::nullopt, std::nullopt);
  ASSERT_TRUE(outline) << outline.message();
  EXPECT_EQ(*outline, "");
}

TEST(TextCommands, DocumentSizeLinesAndSpaces) {
  struct Row {
    std::string text;
    std::optional<double> leading;
    std::string size_attrs;
    std::size_t paths;
  };
  // "A" is 1401 / 2048 em wide: 68.408203125 at size 100.
  const std::vector<Row> rows = {
      {"A", std::nullopt, R"(width="68.408203125" height="100")", 1},
      {"A\n", std::nullopt, R"(width="68.408203125" height="220")", 1},
      {"A A", 0.0, R"(width="168.603515625" height="100")", 2},
      {"A\nA\nA", -80.0, R"(width="68.408203125" height="-60")", 3},
      {" ", std::nullopt, R"(width="31.787109375" height="100")", 0},
      {"\n", std::nullopt, R"(width="100" height="220")", 0},
  };
  for (const Row& r : rows) {
    TextReq req = request(r.text);
    req.leading = r.leading;
    auto doc = text_to_paths(req);
    ASSERT_TRUE(doc) << doc.message();
    EXPECT_NE(doc->find(r.size_attrs), std::string::npos) << r.text << "\n" << *doc;
    std::size_t paths = 0;
    for (std::size_t at = doc->find("  <path d=\""); at != std::string::npos; at = doc->find("  <path d=\"", at + 1))
      ++paths;
    EXPECT_EQ(paths, r.paths) << r.text;
  }
  auto one = text_to_paths(request("A"));
  EXPECT_NE(one->find("\" fill=\"#000000\"/>\n</svg>\n"), std::string::npos);
}

TEST(TextLayout, BaselinesAndAlignment) {
  const ShapeParams p = shape_params(request(""));
  auto line_x = [&](std::uint8_t align, std::optional<double> leading, double& top_second) {
    auto path = layout_text("AAA\nA", p, leading, align);
    EXPECT_TRUE(path);
    // The second line's glyph is the last subpaths; isolate it by y.
    curve::BezPath second;
    auto first = layout_text("AAA", p, leading, align);
    second.els.assign(path->els.begin() + static_cast<long>(first->els.size()), path->els.end());
    top_second = bounds(second).y1;
    return bounds(second).x0;
  };
  double y = 0;
  const double start = line_x(0, std::nullopt, y);
  EXPECT_NEAR(y, 100 + 120, 1e-9);  // baseline of line 1 (A sits on it)
  auto shaped = shape_lines("AAA\nA", p);
  ASSERT_TRUE(shaped);
  const double widest = shaped->width, a = shaped->lines[1].width;
  EXPECT_NEAR(line_x(1, std::nullopt, y) - start, (widest - a) / 2, 1e-9);
  EXPECT_NEAR(line_x(2, std::nullopt, y) - start, widest - a, 1e-9);
  line_x(0, 0.0, y);
  EXPECT_NEAR(y, 100, 1e-9);

  EXPECT_EQ(request_align_code("right"), 2);
  EXPECT_EQ(request_align_code("end"), 0);
  EXPECT_EQ(request_align_code("Center"), 0);
  EXPECT_EQ(layout_align_code("end"), 2);
  EXPECT_EQ(layout_align_code("right"), 0);
  EXPECT_EQ(layout_align_code("center"), 1);
}

TEST(TextOnArc, SegmentCountsAndApexAtTheOrigin) {
  struct Row {
    double sweep;
    std::size_t segments;
  };
  for (const Row& r : std::vector<Row>{{10, 16}, {90, 45}, {91, 46}, {720, 360}, {1024, 512}, {5000, 512}, {-40, 20}})
    EXPECT_EQ(arc_baseline(100, r.sweep, false).els.size(), r.segments + 1) << r.sweep;

  for (bool flip : {false, true}) {
    const curve::BezPath arc = arc_baseline(50, 180, flip);
    const std::size_t mid = (arc.els.size() - 1) / 2;
    EXPECT_NEAR(arc.els[mid].p[0].x, 0, 1e-9);
    EXPECT_NEAR(arc.els[mid].p[0].y, 0, 1e-9);
    EXPECT_LT(arc.els.front().p[0].x, arc.els.back().p[0].x);  // left to right either way
  }
  for (double r : {0.0, -5.0, 0.5, std::nan("")}) {
    const curve::BezPath arc = arc_baseline(r, 360, false);
    EXPECT_NEAR(arc.els[45].p[0].y, 1, 1e-9) << r;  // a quarter round on a unit circle
  }

  TextReq req = request("AB");
  for (const char* layout : {R"({"type":"arc","radius":100,"sweep_deg":0,"align":"center"})",
                             R"({"type":"arc","radius":100,"sweep_deg":-10,"align":"center"})",
                             R"({"type":"path","d":"","align":"start"})"}) {
    auto out = text_outline(req, decode<model::TextLayout>(layout), std::nullopt);
    ASSERT_TRUE(out) << out.message();
    EXPECT_EQ(*out, "") << layout;
  }
}

TEST(TextOnArc, OffsetMovesAwayFromTheCentreUnlessFlipped) {
  const ShapeParams p = shape_params(request("I"));
  auto plain = text_on_arc("I", p, 200, 90, false, {0, 1, false});
  auto lifted = text_on_arc("I", p, 200, 90, false, {10, 1, false});
  auto flipped = text_on_arc("I", p, 200, 90, true, {0, 1, false});
  auto flipped_lifted = text_on_arc("I", p, 200, 90, true, {10, 1, false});
  ASSERT_TRUE(plain && lifted && flipped && flipped_lifted);
  // Not flipped the centre is below (y = 200): away from it is upwards.
  EXPECT_NEAR(bounds(*lifted).y0, bounds(*plain).y0 - 10, 1e-6);
  // Flipped the centre is above: the text stands inside, the offset lifts it upwards too.
  EXPECT_NEAR(bounds(*flipped_lifted).y0, bounds(*flipped).y0 - 10, 1e-6);
  // Upright on the baseline at the apex (45 chords: the middle one sags 0.03).
  EXPECT_NEAR(bounds(*plain).y1, 0, 0.05);
  EXPECT_NEAR(bounds(*flipped).y1, 0, 0.05);
}

TEST(TextOnPath, AStraightBaselineIsTheStraightLayoutRaisedBySize) {
  TextReq req = request("AV\xC3\xA9 fi");
  const ShapeParams p = shape_params(req);
  auto straight = layout_text(req.text, p, std::nullopt, 0);
  auto along_path = text_on_path(req.text, p, "M0,0 L1000,0", {});
  ASSERT_TRUE(straight && along_path);
  curve::BezPath raised = *straight;
  for (auto& el : raised.els)
    for (int k = 0; k < el.point_count(); ++k) el.p[k].y -= 100;
  expect_near_paths(*along_path, raised, 1e-9);

  // Line feeds are dropped: on a path the third letter takes kerning[2].
  ShapeParams kerned = p;
  kerned.kerning = {0, 0, 500, 0};
  auto joined = text_on_path("AB\nCD", kerned, "M0,0 L1000,0", {});
  auto reference = text_on_path("ABCD", kerned, "M0,0 L1000,0", {});
  ASSERT_TRUE(joined && reference);
  expect_near_paths(*joined, *reference, 0);
}

TEST(TextOnPath, FlipAlignAndErrors) {
  const ShapeParams p = shape_params(request("I"));
  auto end = text_on_path("I", p, "M0,0 L1000,0", {0, 2, false});
  ASSERT_TRUE(end);
  EXPECT_NEAR(bounds(*end).x1, 1000 - (1 - 0.7) * 0, 50);  // ends at the path's end
  EXPECT_GT(bounds(*end).x0, 900);
  auto flipped = text_on_path("I", p, "M0,0 L1000,0", {0, 0, true});
  ASSERT_TRUE(flipped);
  EXPECT_GT(bounds(*flipped).x0, 900);  // the first glyph sits at the path's end
  EXPECT_GT(bounds(*flipped).y0, -1e-6);  // turned half a turn: below the baseline

  auto bad = text_on_path("I", p, "M0,0 Q", {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.message().rfind("invalid baseline path: ", 0), 0u) << bad.message();
  auto bad_font = text_on_path("I", shape_params(TextReq{"I", "KvLayout None At All", 10}), "M0,0 Q", {});
  ASSERT_FALSE(bad_font);
  EXPECT_EQ(bad_font.message().rfind("font family 'KvLayout None At All' not found", 0), 0u) << bad_font.message();
}

TEST(TextOutline, DistortionAfterLayoutAndItsErrors) {
  TextReq req = request("AB");
  auto plain = text_outline(req, std::nullopt, std::nullopt);
  auto none = text_outline(req, decode<model::TextLayout>(R"({"type":"straight","extra":1})"),
                           decode<model::TextDistort>(R"({"type":"none"})"));
  ASSERT_TRUE(plain && none);
  EXPECT_EQ(*plain, *none);
  EXPECT_EQ(plain->rfind("M", 0), 0u);

  auto warped = text_outline(req, std::nullopt,
                             decode<model::TextDistort>(R"({"type":"warp","style":"arc","bend":50})"));
  ASSERT_TRUE(warped) << warped.message();
  EXPECT_NE(*warped, *plain);

  auto bad_shape = text_outline(req, std::nullopt, decode<model::TextDistort>(R"({"type":"shape","d":"M0,0 Q"})"));
  ASSERT_FALSE(bad_shape);
  EXPECT_EQ(bad_shape.message().rfind("invalid shape path: ", 0), 0u) << bad_shape.message();

  EXPECT_FALSE(json::from_json<model::TextDistort>(R"({"type":"warp","style":3,"bend":50})"));
}

// A family registered from a built font of `triangles` triangles a glyph,
// once per size and test program.
std::string heavy_family(std::uint16_t triangles) {
  static TempDir dir;
  static std::set<std::uint16_t> done;
  const std::string family = "KvHeavy " + std::to_string(triangles);
  if (done.insert(triangles).second) {
    const std::string path = (dir.path / (std::to_string(triangles) + ".ttf")).string();
    write_bytes(path, heavy_font::font_of_triangles(triangles));
    register_font_file(family, 400, false, path);
  }
  return family;
}

template <class T>
std::string sentence(const kv::Result<T>& r) {
  return r ? "<answered>" : r.message();
}

std::string repeated(const std::string& unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

// Outlines are bounded by their size as well as by the characters: a font
// whose letters are each enormous (a damaged or hostile file) is refused at
// its first such letter, in a sentence about the font; a text whose letters
// together pass the answer's budget, in the sentence about the text. Every
// layout and both commands answer alike; plain lettering stays well inside.
TEST(TextOutline, BoundedByTheSizeOfTheOutlines) {
  struct Row {
    std::string family, text;
    const char* refused;  // nullptr: answered
  };
  const std::string plain = request("").family;
  const Row rows[] = {
      // 5,000 triangles: 25,000 outline points in one letter.
      {heavy_family(5000), "A", font_outlines_too_large},
      {heavy_family(5000), "\xe4\xb8\x80 missing glyphs", font_outlines_too_large},
      // 1,000 triangles: 5,000 points a letter, so 121 letters pass 600,000.
      {heavy_family(1000), "AAAA", nullptr},
      {heavy_family(1000), repeated("A", 121), outlines_too_large},
      {heavy_family(1000), repeated("AAAAAAAAAA\n", 13), outlines_too_large},
      {plain, repeated("The quick brown fox jumps over the lazy dog. ", 200), nullptr},
  };
  const std::vector<std::optional<model::TextLayout>> layouts = {
      std::nullopt, decode<model::TextLayout>(R"({"type":"arc","radius":500,"sweep_deg":180,"align":"start"})"),
      decode<model::TextLayout>(R"({"type":"path","d":"M0,0 L100000,0","align":"start"})")};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.family + ": " + std::to_string(row.text.size()) + " bytes");
    TextReq req = request(row.text, 24);
    req.family = row.family;
    std::vector<kv::Result<std::string>> answers;
    for (const auto& layout : layouts) answers.push_back(text_outline(req, layout, std::nullopt));
    answers.push_back(text_to_paths(req));
    for (const auto& a : answers) {
      if (row.refused) {
        EXPECT_EQ(sentence(a), row.refused);
      } else {
        ASSERT_TRUE(a) << a.message();
        EXPECT_FALSE(a->empty());
      }
    }
  }
}

// The page draws a face for its previews from the face's bytes: a face whose
// letters or missing-glyph glyph are too heavy to draw is not handed over.
TEST(PreviewFace, RefusesAFaceOfEnormousLetters) {
  EXPECT_EQ(sentence(preview_face_bytes(heavy_family(5000), 400, false)), font_outlines_too_large);
  auto fine = preview_face_bytes(heavy_family(1000), 400, false);
  ASSERT_TRUE(fine) << fine.message();
  EXPECT_EQ(fine->size(), heavy_font::font_of_triangles(1000).size());
  auto plain = preview_face_bytes(request("").family, 400, false);
  ASSERT_TRUE(plain) << plain.message();
  EXPECT_EQ(*plain, dejavu("DejaVuSans.ttf"));
  EXPECT_EQ(sentence(preview_face_bytes("KvLayout None At All", 400, false)).rfind("font family 'KvLayout None", 0),
            0u);
  // A file the shaper cannot open has no outlines to measure: its bytes go as they are.
  static TempDir dir;
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  write_bytes((dir.path / "garbage.ttf").string(), garbage);
  register_font_file("KvPreview Garbage", 400, false, (dir.path / "garbage.ttf").string());
  auto unopened = preview_face_bytes("KvPreview Garbage", 400, false);
  ASSERT_TRUE(unopened) << unopened.message();
  EXPECT_EQ(*unopened, garbage);
}

}  // namespace
}  // namespace zarvik_fonts
