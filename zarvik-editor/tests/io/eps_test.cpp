#include "zarvik-editor/io/eps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "../../src/io/ps_value.h"
#include "io/import_fixture.h"
#include "io/io_fixture.h"
#include "../../src/io/ps_interp.h"
#include "zarvik-editor/io/eps_export.h"

namespace {

using import_test::fixture;
using import_test::object;
using import_test::path_of;

model::Document eps(const std::string& text, const std::string& format = "eps") {
  imports::ImportBudget budget;
  auto r = imports::read_eps(text, format, budget);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? std::move(r).value() : model::Document{};
}

const std::string kBox = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n";

TEST(io_eps, a_line_in_a_one_inch_box) {
  const auto doc = eps(kBox + "0 0 moveto 72 72 lineto stroke\nshowpage\n");
  EXPECT_DOUBLE_EQ(doc.width, 96);
  EXPECT_DOUBLE_EQ(doc.height, 96);
  ASSERT_EQ(doc.layers.size(), 1u);
  const auto& line = object(doc, 0);
  EXPECT_EQ(line.name, "EPS");
  ASSERT_TRUE(line.style.stroke);
  EXPECT_NEAR(line.style.stroke->width, 4.0 / 3, 1e-9);
  EXPECT_EQ(line.style.stroke->color, (model::Color{0, 0, 0, 255}));
  const auto& anchors = path_of(line).subpaths.at(0).anchors;
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].point, (model::Point{0, 96}));
  EXPECT_EQ(anchors[1].point, (model::Point{96, 0}));
}

// Our own writer's box is a fraction of a point wide; the plain box rounds
// it out to whole points, so only the high-resolution one gives the size back.
TEST(io_eps, our_export_reads_back_at_its_size) {
  auto doc = io_fixture::page(100.5, 50);
  auto square = io_fixture::rect(10, 5, 20, 20);
  square.style.fill = model::Fill{{0, 0, 255, 255}};
  io_fixture::add(doc, square);
  const std::string text = exports::to_eps(doc, {});
  ASSERT_NE(text.find("%%BoundingBox: 0 0 76 38"), std::string::npos) << text.substr(0, 200);
  const auto back = eps(text);
  EXPECT_NEAR(back.width, 100.5, 1e-9);
  EXPECT_NEAR(back.height, 50, 1e-9);
  // The square where it was drawn (the artboard's white is no object).
  struct Row {
    model::Color color;
    double x0, y0, x1, y1;
  };
  const Row rows[] = {{{0, 0, 255, 255}, 10, 5, 30, 25}};
  ASSERT_EQ(back.layers.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& o = object(back, i);
    ASSERT_TRUE(o.style.fill) << i;
    EXPECT_EQ(o.style.fill->color, rows[i].color) << i;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& a : path_of(o).subpaths.at(0).anchors) {
      x0 = std::min(x0, a.point.x), y0 = std::min(y0, a.point.y);
      x1 = std::max(x1, a.point.x), y1 = std::max(y1, a.point.y);
    }
    EXPECT_NEAR(x0, rows[i].x0, 1e-3) << i;
    EXPECT_NEAR(y0, rows[i].y0, 1e-3) << i;
    EXPECT_NEAR(x1, rows[i].x1, 1e-3) << i;
    EXPECT_NEAR(y1, rows[i].y1, 1e-3) << i;
  }
}

TEST(io_eps, bounding_boxes) {
  struct Row {
    std::string head;
    double width;
  };
  const std::vector<Row> rows{
      {"%%BoundingBox: 0 0 72 72\n%%HiResBoundingBox: 0 0 36.5 72\n", 36.5 * 4 / 3},
      {"%%BoundingBox: 72 72 0 0\n", 96},                               // corners ordered
      {"%%BoundingBox: (atend)\n", 10 * 4.0 / 3},                         // the artwork's own bounds
      {"%%BoundingBox: 0 0 72\n%%BoundingBox: 0 0 144 72\n", 192},        // the last readable line
      {"%%BoundingBox: 0 0 0 72\n", 10 * 4.0 / 3},                        // empty: unused
  };
  for (const auto& row : rows) {
    const auto doc = eps("%!PS\n" + row.head + "5 5 10 10 rectfill\n");
    EXPECT_NEAR(doc.width, row.width, 1e-9) << row.head;
  }
}

TEST(io_eps, skipped_sections_paint_nothing) {
  const std::string body = kBox +
      "%%BeginPreview: 1 1 1 1\n0 0 moveto 9 9 lineto stroke\n%%EndPreview\n"
      "%%BeginFont: Foo\n0 0 moveto 9 9 lineto stroke\n%%EndFont\n"
      "%%BeginResource: font Bar\n0 0 moveto 9 9 lineto stroke\n%%EndResource\n"
      "%%BeginDocument: inner.eps\n%%BeginDocument: deeper.eps\n0 0 m\n%%EndDocument\n"
      "0 0 moveto 9 9 lineto stroke\n%%EndDocument\n"
      "currentfile eexec 0 0 moveto 9 9 lineto stroke cleartomark\n"
      "1 0 0 setrgbcolor 0 0 10 10 rectfill\n";
  const auto doc = eps(body);
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(object(doc, 0).style.fill->color, (model::Color{255, 0, 0, 255}));
}

TEST(io_eps, colours) {
  struct Row {
    std::string program;
    model::Color fill;
  };
  const std::vector<Row> rows{
      {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>] setcolorspace 1 setcolor", {0, 0, 255, 255}},
      {"[/Separation /Spot /DeviceCMYK {dup 0 0}] setcolorspace 1 setcolor", {0, 0, 255, 255}},
      {"/DeviceCMYK setcolorspace", {0, 0, 0, 255}},
      {"/Foo [/DeviceRGB] def /Foo setcolorspace 0 1 0 setcolor", {0, 255, 0, 255}},
      {"0 1 1 0 setcmykcolor", {255, 0, 0, 255}},
      {"0.5 setgray", {128, 128, 128, 255}},
      {"0 1 1 sethsbcolor", {255, 0, 0, 255}},
      {"<< /PatternType 1 >> setpattern", {128, 128, 128, 255}},
      {"2 -1 0.5 setrgbcolor", {255, 0, 128, 255}},
  };
  for (const auto& row : rows) {
    const auto doc = eps(kBox + row.program + "\n0 0 10 10 rectfill\n");
    ASSERT_EQ(doc.layers.size(), 1u) << row.program;
    EXPECT_EQ(object(doc, 0).style.fill->color, row.fill) << row.program;
  }
}

TEST(io_eps, the_language_runs_prologs) {
  // Procedures, dictionaries, loops and the matrix: four squares in a row.
  const std::string prolog = kBox +
      "/md 10 dict def md begin /sq { newpath 0 0 moveto 4 0 rlineto 0 4 rlineto -4 0 rlineto closepath fill } bind def end\n"
      "md begin gsave 0 1 3 { pop sq 8 0 translate } for grestore end\n"
      "/a 3 array def a 5 (x) put a length 6 eq { 0 0 moveto 1 1 lineto stroke } if\n";
  const auto doc = eps(prolog);
  ASSERT_EQ(doc.layers.size(), 5u);
  EXPECT_NEAR(path_of(object(doc, 3)).subpaths[0].anchors[0].point.x, 24 * 4.0 / 3, 1e-9);
}

TEST(io_eps, illustrator_mode) {
  const std::string ai = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 100\n";
  // k with pure cyan then F: cyan fill, stroke colour unchanged.
  auto doc = eps(ai + "1 0 0 0 k 0 0 m 10 0 l 10 10 l F\n", "ai");
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(object(doc, 0).style.fill->color, (model::Color{0, 255, 255, 255}));
  EXPECT_EQ(object(doc, 0).name, "AI");
  // A compound path is one object holding all its subpaths.
  doc = eps(ai + "*u\n0 0 m 50 0 l 50 50 l f\n10 10 m 20 10 l 20 20 l f\n*U\n", "ai");
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(path_of(object(doc, 0)).subpaths.size(), 2u);
  // Custom colours with a tint; XR even-odd.
  doc = eps(ai + "0 1 1 0 (Red) 0.5 x 0 0 m 10 0 l 10 10 l f\n1 0 0 (R) 0.5 1 Xx 0 0 m 5 0 l 5 5 l f\n", "ai");
  ASSERT_EQ(doc.layers.size(), 2u);
  EXPECT_EQ(object(doc, 0).style.fill->color, (model::Color{255, 128, 128, 255}));
  EXPECT_EQ(object(doc, 1).style.fill->color, (model::Color{255, 128, 128, 255}));
  // Without the prolog or the Illustrator comments, m l c f S still work.
  doc = eps("%!PS\n%%BoundingBox: 0 0 100 100\n0 0 m 10 0 l 10 10 20 20 30 30 c f 0 0 m 5 5 l S\n");
  EXPECT_EQ(doc.layers.size(), 2u);
}

TEST(io_eps, illustrator_colours_set_fill_or_stroke) {
  const std::string ai = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 100\n";
  struct Row {
    std::string colours;
    model::Color fill, stroke;
  };
  const model::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255}, cyan{0, 255, 255, 255};
  const std::vector<Row> rows{
      {"1 0 0 0 k 0 0 0 1 K", cyan, black},
      {"0 0 0 1 K 1 0 0 0 k", cyan, black},
      {"0.5 g 0 G", {128, 128, 128, 255}, black},
      {"1 G 0 g", black, {255, 255, 255, 255}},
      {"1 0 0 Xa 0 0 1 XA", red, blue},
      {"0 1 1 0 (Red) 0 x 1 0 0 0 (Cyan) 0 X", red, cyan},
      {"1 0 0 (R) 0 1 Xx 0 0 1 (B) 0 1 XX", red, blue},
  };
  for (const auto& row : rows) {
    const auto doc = eps(ai + row.colours + " 0 0 m 10 0 l 10 10 l b\n", "ai");
    ASSERT_EQ(doc.layers.size(), 1u) << row.colours;
    const auto& o = object(doc, 0);
    ASSERT_TRUE(o.style.fill && o.style.stroke) << row.colours;
    EXPECT_EQ(o.style.fill->color, row.fill) << row.colours;
    EXPECT_EQ(o.style.stroke->color, row.stroke) << row.colours;
  }
}

TEST(io_eps, immediately_evaluated_names) {
  // Ghostscript's procsets build their matrix operators on //name: the name
  // stands for its value when the procedure is read.
  struct Row {
    std::string program;
    double end_x;  // of a line drawn to 720 in the program's units
  };
  const std::vector<Row> rows{
      {"/TempMatrix matrix def /cm { //TempMatrix astore concat } bind def 0.1 0 0 0.1 0 0 cm", 96},
      {"/S 0.1 def //S //S scale", 96},
      {"/sc { //scale } def 0.1 0.1 sc", 96},
      {"/k 0.1 def /sc { k k scale } def /k 1 def sc", 960},
      {"/k 0.1 def /sc { //k //k scale } def /k 1 def sc", 96},
      {"/sc { //undefined 0.1 0.1 scale } def sc", 96},
  };
  for (const auto& row : rows) {
    const auto doc = eps(kBox + row.program + "\n0 0 moveto 720 0 lineto stroke\n");
    ASSERT_EQ(doc.layers.size(), 1u) << row.program;
    EXPECT_NEAR(path_of(object(doc, 0)).subpaths.at(0).anchors.at(1).point.x, row.end_x, 1e-9) << row.program;
  }
}

TEST(io_eps, made_by_cairo) {
  // cairo trims the box to the ink, blends the half-transparent circle into
  // an opaque colour and paints the faint square as an image (not imported).
  const auto cairo = eps(fixture("cairo.eps"));
  EXPECT_NEAR(cairo.width, 138 * 4.0 / 3, 1e-9);
  EXPECT_NEAR(cairo.height, 96 * 4.0 / 3, 1e-9);
  ASSERT_EQ(cairo.layers.size(), 3u);
  EXPECT_EQ(object(cairo, 0).style.fill->color, (model::Color{0xe0, 0x30, 0x20, 255}));
  const auto& dashed = object(cairo, 2);
  ASSERT_TRUE(dashed.style.stroke);
  EXPECT_NEAR(dashed.style.stroke->width, 6, 1e-6);
  EXPECT_EQ(dashed.style.stroke->dash.size(), 2u);
}

TEST(io_eps, hostile_programs_end) {
  // A loop forever stops at the token cap and keeps what it painted; a loop
  // making strings stops at the budget.
  auto doc = eps(kBox + "0 0 10 10 rectfill { 1 pop } loop\n");
  EXPECT_EQ(doc.layers.size(), 1u);
  imports::ImportBudget budget;
  budget.limit = 64u << 20;
  auto r = imports::read_eps(kBox + "0 0 10 10 rectfill /k 0 def { /k k 1 add def 1000000 string k exch def } loop\n",
                             "eps", budget);
  ASSERT_TRUE(r.ok());
  EXPECT_LE(budget.used, budget.limit);
  // Deep braces end the tokens instead of the stack.
  doc = eps(kBox + "0 0 10 10 rectfill " + std::string(100000, '{'));
  EXPECT_EQ(doc.layers.size(), 1u);
}

// The token cap keeps what was painted and marks the import as cut short;
// a program that ends by itself does not.
TEST(io_eps, the_token_cap_cuts_the_import_short) {
  struct Row {
    std::string program;
    bool partial;
  };
  const std::vector<Row> rows{
      {"0 0 10 10 rectfill { 1 pop } loop", true},
      {"0 0 10 10 rectfill 1 1 10 { pop } for", false},
      {"0 0 10 10 rectfill quit 1 1 1000 { pop } for", false},
  };
  for (const auto& row : rows) {
    imports::ImportBudget budget;
    const auto run = imports::run_postscript(row.program, false, budget, 1000);
    EXPECT_EQ(run.painted.size(), 1u) << row.program;
    EXPECT_EQ(budget.partial, row.partial) << row.program;
  }
}

TEST(io_eps, refusals_are_their_sentences) {
  struct Row {
    std::string bytes;
    bool ai;
    std::string sentence;
  };
  const std::vector<Row> rows{
      {"just words", false, "Not a readable EPS file."},
      {"%!PS\n(text) show\n", false, "No vector artwork was found in the EPS file. Text and images are not imported."},
      {"%!PS\n(text) show\n", true, "No vector artwork was found in the AI file. Text and images are not imported."},
      {"%!PS\n%%BoundingBox: 0 0 72 72\n0 0 moveto stroke\n", false,
       "No vector artwork was found in the EPS file. Text and images are not imported."},
      {"%!PS\n0 0 moveto 5 5 moveto fill\n", false,
       "No vector artwork was found in the EPS file. Text and images are not imported."},
      {"plain words", true, "Not an Illustrator file this importer can read."},
      {fixture("text_only.pdf"), true,
       "No vector artwork was found. If the file was saved without \"Create PDF Compatible File\", save it again "
       "from Illustrator with that option on."},
  };
  for (const auto& row : rows) {
    imports::ImportBudget budget;
    const std::string message = row.ai ? imports::read_ai(row.bytes, budget).message()
                                       : imports::read_eps(row.bytes, "eps", budget).message();
    EXPECT_EQ(message, row.sentence);
  }
}

TEST(io_ai, pdf_based_files_give_a_document_per_page) {
  imports::ImportBudget budget;
  const auto r = imports::read_ai(fixture("two_pages.pdf"), budget);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(object(r->at(0), 0).name, "AI");
}



const std::string kLine = "%!PS\n0 0 moveto 9 9 lineto stroke\n";

// Programs that would run without end, grow without bound or nest past any
// stack: each ends with the line drawn before it, and says it was cut short
// when it was.
TEST(io_eps, hostile_programs_end_with_what_was_drawn_first) {
  struct Row {
    std::string what, program;
    bool partial;
  };
  const std::vector<Row> rows{
      {"an empty loop", "{} loop", true},
      {"a loop on a name", "/x loop", true},
      {"a for loop whose body is an operator", "0 1 1e15 /pop load for", true},
      {"nested empty repeats", "1000000 { 1000000 { } repeat } repeat", true},
      {"rolls of the whole stack", "0 1 19998 { } for 1000000 { 19999 1 roll } repeat", true},
      {"copies of a large string", "1000000 string 19000 { dup 0 1000000 getinterval } repeat", true},
      {"strings stored under new names", "/k 0 def { /k k 1 add def 100000 string k exch def } loop", true},
      {"arrays nested deeper than the budget holds", "[ ] 1000000 { [ exch ] } repeat", true},
      {"arrays nested 100,000 deep", "[ ] 100000 { [ exch ] } repeat", false},
      {"dictionaries nested 100,000 deep", "<< >> 100000 { /k exch 2 dict begin dup end pop << 3 1 roll >> } repeat",
       false},
      {"100,000 stray closing brackets", std::string(100000, ')') + " 1 1 moveto 5 5 lineto stroke", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Small budgets, so that what would end at the import's full budget
    // ends here at once.
    imports::ImportBudget budget;
    if (row.partial) {
      budget.limit = 16u << 20;
      budget.step_limit = 2'000'000;
    }
    auto r = imports::read_eps(kLine + row.program + "\n", "eps", budget);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_GE(r->layers.size(), 1u);
    EXPECT_EQ(budget.partial, row.partial);
    EXPECT_LE(budget.used, budget.limit + (1u << 20));
  }
}

// Painting counts what the document of the painted paths will cost (a line
// is two elements and a subpath): a program painting without end stops at
// that budget, keeping every path it painted before.
TEST(io_eps, painting_stops_at_what_the_document_may_cost) {
  imports::ImportBudget budget;
  budget.artwork_limit = 100 * (imports::kPaintedPathBytes + 3 * imports::kPathElemBytes);
  auto r = imports::read_eps("%!PS\n700000 { 0 0 moveto 10 10 lineto stroke } repeat\n", "eps", budget);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->layers.size(), 100u);
  EXPECT_TRUE(budget.partial);
}

// A value stored into itself (a dictionary holding itself, an array holding
// the dictionary and itself) is freed with the import like any other: what
// the run made is all given back, cycle or not.
TEST(io_eps, values_that_contain_themselves_are_freed_with_the_import) {
  const auto held_after = [](const std::string& program) {
    imports::ImportBudget budget;
    EXPECT_TRUE(imports::read_eps(kLine + program, "eps", budget).ok());
    return budget.used;
  };
  // Token for token the same programs, with and without the cycles.
  EXPECT_EQ(held_after("/d 1 dict def d /me d put /a 100000 array def a 0 a put a 1 d put\n"),
            held_after("/d 1 dict def d /me 1 put /a 100000 array def a 0 1 put a 1 1 put\n"));

  imports::ImportBudget budget;
  {
    imports::PsHeap heap(budget);
    imports::PsValue d = heap.dict();
    heap.define(*d.dict, "me", d);
    imports::PsValue a = heap.array(2);
    (*a.arr)[0] = a;
    (*a.arr)[1] = d;
    imports::PsValue deep = heap.array(0);
    for (int i = 0; i < 300000; ++i) deep = heap.array_of({deep});
    EXPECT_EQ(heap.bodies(), 300003u);
  }
  EXPECT_EQ(budget.used, 0u);
}

}  // namespace

namespace {

// One line per painted object: its fill, its stroke and width, and the box of
// its anchors, in the document's pixels.
std::string summary(const model::Document& doc) {
  std::string out;
  char buf[160];
  for (std::size_t i = 0; i < doc.layers.size(); ++i) {
    const auto& o = object(doc, i);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& s : path_of(o).subpaths)
      for (const auto& a : s.anchors) {
        x0 = std::min(x0, a.point.x), y0 = std::min(y0, a.point.y);
        x1 = std::max(x1, a.point.x), y1 = std::max(y1, a.point.y);
      }
    std::snprintf(buf, sizeof buf, "fill %d stroke %d/%.2f box %.1f %.1f %.1f %.1f\n",
                  o.style.fill ? o.style.fill->color.r : -1, o.style.stroke ? o.style.stroke->color.r : -1,
                  o.style.stroke ? o.style.stroke->width : 0.0, x0, y0, x1, y1);
    out += buf;
  }
  return out;
}

// What an independent reader shows of small programs: the path belongs to the
// graphics state, clippath gives the clip (the page when nothing clips), and
// a comment naming Illustrator changes nothing.
TEST(io_eps, programs_read_as_an_independent_reader_shows_them) {
  struct Row {
    std::string what, program, objects;
  };
  const std::string triangle = "0 0 moveto 100 0 lineto 100 100 lineto closepath\n";
  const std::vector<Row> rows{
      {"fill inside gsave, then stroke", fixture("eps-gsave-fill-stroke.ps"),
       "fill 128 stroke -1/0.00 box 0.0 0.0 133.3 133.3\nfill -1 stroke 0/13.33 box 0.0 0.0 133.3 133.3\n"},
      {"fill inside save, then stroke", "%!PS\n" + triangle + "save 0.5 setgray fill restore 10 setlinewidth stroke\n",
       "fill 128 stroke -1/0.00 box 0.0 0.0 133.3 133.3\nfill -1 stroke 0/13.33 box 0.0 0.0 133.3 133.3\n"},
      {"a path begun inside gsave is gone after grestore",
       "%!PS\n0 0 moveto 50 0 lineto stroke gsave 0 0 moveto 100 100 lineto grestore stroke\n",
       "fill -1 stroke 0/1.33 box 0.0 1.3 66.7 1.3\n"},
      {"restore brings back the states saved after save",
       "%!PS\n" + triangle + "save gsave gsave newpath 0.5 setgray restore fill\n",
       "fill 0 stroke -1/0.00 box 0.0 0.0 133.3 133.3\n"},
      {"clippath on a page without a box is the letter page", fixture("eps-clippath-pathbbox.ps"),
       "fill -1 stroke 0/1.33 box 0.0 0.0 816.0 1056.0\n"},
      {"clippath is the bounding box",
       "%!PS\n%%BoundingBox: 10 20 110 70\nclippath pathbbox newpath 4 2 roll moveto lineto stroke\n",
       "fill -1 stroke 0/1.33 box 0.0 0.0 133.3 66.7\n"},
      {"clippath is the clip", "%!PS\n%%BoundingBox: 0 0 100 100\n10 10 moveto 50 10 lineto 50 40 lineto closepath clip "
       "newpath clippath 0.5 setgray fill\n",
       "fill 128 stroke -1/0.00 box 13.3 80.0 66.7 120.0\n"},
      {"grestore brings the clip back", "%!PS\n%%BoundingBox: 0 0 100 100\ngsave 10 10 20 20 rectclip grestore "
       "clippath fill\n",
       "fill 0 stroke -1/0.00 box 0.0 0.0 133.3 133.3\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(summary(eps(row.program)), row.objects);
  }
}

}  // namespace

namespace {

// Illustrator's operators come with an Illustrator header (its creator line,
// its comments or its procedure set), not with a comment that names it; and
// a value the program binds to one of their names stays the program's.
TEST(io_eps, illustrator_operators_come_with_an_illustrator_header) {
  struct Row {
    std::string what, program, objects;
  };
  const std::string stroke_g = "/g { setgray } def 0.5 g 0 0 moveto 10 10 lineto S\n";
  const std::string five = "/N 2 def N neg 1 N { pop 0 0 moveto 10 0 lineto 10 10 lineto closepath fill } for\n";
  std::string triangles;
  for (int i = 0; i < 5; ++i) triangles += "fill 0 stroke -1/0.00 box 0.0 0.0 13.3 13.3\n";
  const std::string own_g = "fill -1 stroke 128/1.33 box 0.0 0.0 13.3 13.3\n";
  const std::string illustrator_g = "fill -1 stroke 0/1.33 box 0.0 0.0 13.3 13.3\n";
  const std::vector<Row> rows{
      {"a comment naming Illustrator", fixture("eps-ai-mode-shadow.ps"), triangles},
      {"a comment naming Illustrator, own g", "%!PS\n% saved from Adobe Illustrator\n" + stroke_g, own_g},
      {"the creator line", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n" + stroke_g, illustrator_g},
      {"Illustrator's comments", "%!PS-Adobe-3.0\n%AI5_FileFormat 3\n" + stroke_g, illustrator_g},
      {"the procedure set", "%!PS-Adobe-3.0\n%%BeginResource: procset Adobe_Illustrator_AI5 1.3 0\n%%EndResource\n" +
       stroke_g, illustrator_g},
      {"a number bound to N in an Illustrator file", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n" + five,
       triangles},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(summary(eps(row.program)), row.objects);
  }
}

// Work whose cost grows with the dictionary stack or with a string's length
// is counted as that cost: a lookup by every dictionary it passes (the base
// ones and one begun dictionary come with the token), a long key by its
// bytes each time it is hashed, compared strings and names by their bytes.
// A name looked up again and again keeps finding what its last search found
// only while nothing changed that the search passed: each program looks k
// (or scale) up first, changes the dictionaries, and then scales a line to
// 720 points by what the name stands for now (0.1, or 1 when a stale value
// was used).
TEST(io_eps, names_see_the_dictionaries_as_they_are_now) {
  struct Row {
    std::string what, program;
  };
  const std::vector<Row> rows{
      {"a key defined in a dictionary above", "/k 1 def k pop k pop 1 dict begin /k 0.1 def k k scale"},
      {"the dictionary above ended", "/k 0.1 def 1 dict begin /k 1 def k pop end k k scale"},
      {"the key taken away", "/k 0.1 def 1 dict begin /k 1 def k pop currentdict /k undef k k scale"},
      {"a new value under the same key", "/k 1 def k pop /k 0.1 def k k scale"},
      {"a value stored where the key was found", "/k 1 def 1 dict begin k pop /k 0.1 store k k scale"},
      {"a key put into a dictionary on the stack", "/k 1 def /d 1 dict def d begin k pop d /k 0.1 put k k scale"},
      {"a dictionary filled off the stack, then begun", "/k 1 def /d 1 dict def k pop d /k 0.1 put d begin k k scale"},
      {"a dictionary on the stack twice, ended once",
       "/k 1 def /d 1 dict def d begin d begin k pop end d /k 0.1 put k k scale"},
      {"a dictionary copied into one on the stack",
       "/k 1 def /s 1 dict def s /k 0.1 put /d 1 dict def d begin k pop s d copy pop k k scale"},
      {"a dictionary made with << >> and begun", "/k 1 def k pop << /k 0.1 >> begin k k scale"},
      {"the dictionary stack cleared", "/k 0.1 def /d 1 dict def d begin /k 1 def k pop cleardictstack k k scale"},
      {"an operator shadowed, then uncovered",
       "1 1 scale /scale { pop pop } def 10 10 scale userdict /scale undef 0.1 0.1 scale"},
      {"a procedure redefined while it runs", "/p { /p { 0.1 0.1 scale } def } def p p"},
      {"a name found in a loop that defines it", "/k 1 def 0 1 3 { pop k pop /k 0.1 def } for k k scale"},
  };
  for (const auto& row : rows) {
    const auto doc = eps(kBox + row.program + "\n0 0 moveto 720 0 lineto stroke\n");
    ASSERT_EQ(doc.layers.size(), 1u) << row.what;
    EXPECT_NEAR(path_of(object(doc, 0)).subpaths.at(0).anchors.at(1).point.x, 96, 1e-9) << row.what;
  }
}

TEST(io_eps, lookups_and_string_work_count_what_they_cost) {
  struct Row {
    std::string what, program;
    std::uint64_t at_least;
  };
  const std::string deep = "/a 100000 string def 10 { 1 dict begin } repeat ";
  const std::vector<Row> rows{
      {"names found under 1000 dictionaries", "1000 { 1 dict begin } repeat 1000 { 1 pop } repeat", 990'000},
      {"load of a long key through 10 dictionaries", deep + "10 { a load pop } repeat", 10 * 100000 / 4},
      {"where of a long key through 10 dictionaries", deep + "10 { a where pop } repeat", 10 * 100000 / 4},
      {"store of a long key through 10 dictionaries",
       "/a 100000 string def userdict a 0 put 10 { 1 dict begin } repeat 10 { a 1 store } repeat", 10 * 100000 / 4},
      {"a procedure recursing through begin",
       "/r { 1 dict begin /n exch def n 0 gt { n 1 sub r } if end } def 100 r", 30'000},
      {"long strings compared", "/a 100000 string def /b 100000 string def 100 { a b eq pop } repeat",
       100 * 100000 / 4},
      {"long strings as keys", "/a 100000 string def /d 10 dict def 100 { d a 1 put d a get pop d a known pop } repeat",
       3 * 100 * 100000 / 4},
      {"long names compared", "/a 100000 string def /n a cvn def 100 { /n load dup eq pop } repeat", 100 * 100000 / 4},
      {"a long name pushed", "/n 100000 string cvn def 100 { n pop } repeat", 100 * 100000 / 4},
      {"long keys of a dictionary copied", "/s 1 dict def s 100000 string 1 put /t 1 dict def 100 { s t copy pop } repeat",
       100 * 100000 / 4},
      {"long keys of a dictionary run through",
       "/s 1 dict def s 100000 string 1 put 100 { s { pop pop } forall } repeat", 100 * 100000 / 4},
      {"numbers read from long strings", "/a 100000 string def 100 { a cvr pop a cvi pop } repeat", 2 * 100 * 100000 / 4},
      {"the box of a long path", "0 0 moveto 10000 { 1 1 rlineto } repeat 100 { pathbbox pop pop pop pop } repeat",
       100 * 10000},
      {"a long path saved", "0 0 moveto 10000 { 1 1 rlineto } repeat 100 { gsave grestore } repeat", 100 * 10000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    imports::ImportBudget budget;
    imports::run_postscript(kLine + row.program + "\n", false, budget);
    EXPECT_GE(budget.steps, row.at_least);
    EXPECT_FALSE(budget.spent);
  }
}

// Files that ran for a very long time on lookups through deep dictionary
// stacks, long string keys, comparisons and searches: each ends within the
// import's budget, with what it drew or the sentence for a file that drew
// nothing.
TEST(io_eps, hostile_lookups_and_strings_end_within_the_budget) {
  struct Row {
    std::string file;
    std::size_t objects;  // 0: nothing drawn
    bool partial;         // the budget ended the program
  };
  const std::vector<Row> rows{
      {"eps-dictstack-1000.eps", 0, true},
      {"eps-dictstack-load-bigkey.eps", 0, true},
      {"eps-dictstack-where-bigkey.eps", 0, true},
      {"eps-fuzz-recursive-proc-dictstack.eps", 0, true},
      {"eps-search-quadratic.eps", 1, false},
      {"eps-string-eq-uncounted.eps", 0, true},
      {"eps-string-key-uncounted.eps", 0, true},
      {"eps-fuzz-cairo-lookup-slow.eps", 99, true},
      {"eps-arc-sweep-overflow-nan.eps", 2, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::ifstream in(std::string(KV_FIXTURES) + "/../../../fuzz/regressions/eps/" + row.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    imports::ImportBudget budget;
    const auto r = imports::read_eps(bytes, "eps", budget);
    EXPECT_LE(budget.used, budget.limit);
    EXPECT_EQ(budget.partial, row.partial);
    if (row.objects == 0) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.message(), "No vector artwork was found in the EPS file. Text and images are not imported.");
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->layers.size(), row.objects);
  }
}

// Angles far past a turn still give an arc on the circle.
TEST(io_eps, arcs_with_huge_angles_stay_on_their_circle) {
  const std::vector<std::string> arcs{"50 50 10 1e308 -1e308 arc", "50 50 10 -1e308 1e308 arcn",
                                      "50 50 10 1e300 1e308 arc", "50 50 10 0 1e308 arc"};
  for (const auto& a : arcs) {
    SCOPED_TRACE(a);
    const auto doc = eps("%!PS\n%%BoundingBox: 0 0 100 100\n" + a + " stroke\n");
    ASSERT_EQ(doc.layers.size(), 1u);
    for (const auto& s : path_of(object(doc, 0)).subpaths)
      for (const auto& an : s.anchors) {
        const double r = std::hypot(an.point.x - 50 * 4.0 / 3, an.point.y - 50 * 4.0 / 3);
        EXPECT_NEAR(r, 10 * 4.0 / 3, 1e-6);
      }
  }
}

}  // namespace
