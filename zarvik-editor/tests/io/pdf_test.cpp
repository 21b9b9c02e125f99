/*
 * Feeds PDF bytes, from fixture files or built in memory as strings, through the PDF reader and
 * checks the documents that come out, one per page. A read takes an ImportBudget, which caps the
 * work and records how much was used and whether the result was cut short, so each read here
 * starts with a fresh one. A result is either a list of pages or a refusal whose message is
 * compared word for word. Two tests go through load_pdf instead and look at the editor afterwards.
 * The in-memory files carry no cross-reference table, so the reader has to find their objects
 * without one.
 */
#include "zarvik-editor/io/pdf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../src/io/pdf_content.h"
#include "io/import_fixture.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/svg_export.h"

namespace {

using import_test::fixture;
using import_test::object;
using import_test::path_of;

// A failed read is reported here but does not stop the caller, because EXPECT is not fatal. The
// caller gets an empty list instead, so it must assert the page count before it indexes a page.
std::vector<model::Document> read(const std::string& name) {
  imports::ImportBudget budget;
  auto r = imports::read_pdf(fixture(name), "pdf", budget);
  EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.message());
  return r.ok() ? std::move(r).value() : std::vector<model::Document>{};
}

TEST(io_pdf, features_page_by_page) {
  // Both files are held to the same numbers, so a difference in how their objects are stored must
  // not show in the result.
  for (const char* name : {"features.pdf", "features_objstm.pdf"}) {
    SCOPED_TRACE(name);
    const auto docs = read(name);
    ASSERT_EQ(docs.size(), 4u);
    const model::Document& p1 = docs[0];
    // Lengths come out at 4/3 of a PDF point, which is 96 units to the inch instead of 72: a page
    // of 612 by 792 points gives 816 by 1056.
    EXPECT_DOUBLE_EQ(p1.width, 816);
    EXPECT_DOUBLE_EQ(p1.height, 1056);
    // Hidden optional content (BDC /OC and the form's /OC) adds nothing.
    ASSERT_EQ(p1.layers.size(), 5u);
    const auto& line = object(p1, 0);
    ASSERT_TRUE(line.style.stroke);
    EXPECT_DOUBLE_EQ(line.style.stroke->width, 0.75);
    EXPECT_FALSE(line.style.fill);
    EXPECT_EQ(line.name, "PDF");
    // Ids run through object and layer alike: the first object takes 1 and the layer that holds it
    // takes 2. The load test below relies on this when it asks for the origin of object 1.
    EXPECT_EQ(line.id, 1u);
    EXPECT_EQ(p1.layers[0].id, 2u);
    // PDF counts y upwards from the bottom edge and the document counts it downwards from the top,
    // so the page's lower-left corner lands at y = 1056, the full height.
    EXPECT_EQ(path_of(line).subpaths[0].anchors[0].point, (model::Point{0, 1056}));

    const auto& red = object(p1, 1);
    ASSERT_TRUE(red.style.fill);
    EXPECT_EQ(red.style.fill->color, (model::Color{255, 0, 0, 255}));

    // The ring's inner circle runs the other way, so non-zero shows a hole.
    const auto& ring = path_of(object(p1, 2));
    ASSERT_EQ(ring.subpaths.size(), 2u);
    // The shoelace sum gives twice the signed area of the polygon through the anchors, and its
    // sign tells which way the ring runs. The modulo joins the last anchor to the first. Curve
    // handles are ignored and the factor of two is left in, since the sign is the thing compared.
    const auto area = [](const model::SubPath& s) {
      double a = 0;
      for (std::size_t i = 0; i < s.anchors.size(); ++i) {
        const auto& p = s.anchors[i].point;
        const auto& q = s.anchors[(i + 1) % s.anchors.size()].point;
        a += p.x * q.y - q.x * p.y;
      }
      return a;
    };
    // A negative product means the two signs differ, whichever of the circles comes first or runs
    // clockwise.
    EXPECT_LT(area(ring.subpaths[0]) * area(ring.subpaths[1]), 0);
    EXPECT_TRUE(ring.subpaths[0].closed && ring.subpaths[1].closed);

    EXPECT_DOUBLE_EQ(object(p1, 3).opacity, 0.5);
    const auto& dashed = object(p1, 4);
    EXPECT_DOUBLE_EQ(dashed.opacity, 0.25);
    ASSERT_TRUE(dashed.style.stroke);
    EXPECT_EQ(dashed.style.stroke->color, (model::Color{0, 0, 255, 255}));
    // Stroke widths and dashes scale with the page: 2 points become 8/3 and a dash of 4 points
    // becomes 16/3. Neither is exact in binary, hence the tolerance.
    EXPECT_NEAR(dashed.style.stroke->width, 8.0 / 3, 1e-9);
    ASSERT_EQ(dashed.style.stroke->dash.size(), 2u);
    EXPECT_NEAR(dashed.style.stroke->dash[0], 16.0 / 3, 1e-9);

    // A text-only page among drawn ones is an empty artboard.
    EXPECT_TRUE(docs[1].layers.empty());
    EXPECT_DOUBLE_EQ(docs[1].width, 400);
    // The DCTDecode content stream is left out; the next one is read.
    ASSERT_EQ(docs[2].layers.size(), 1u);
    EXPECT_EQ(object(docs[2], 0).style.fill->color, (model::Color{0, 255, 0, 255}));
    // Rotate 90: width and height swap, the lower-left square turns to the top left.
    EXPECT_NEAR(docs[3].width, 400.0 / 3, 1e-9);
    EXPECT_NEAR(docs[3].height, 800.0 / 3, 1e-9);
    // The starting values lie far beyond any page coordinate, so the first anchor replaces them.
    // The minimum over the anchors is the square's top-left corner, wherever its outline starts.
    double min_x = 1e9, min_y = 1e9;
    for (const auto& a : path_of(object(docs[3], 0)).subpaths[0].anchors) {
      min_x = std::min(min_x, a.point.x);
      min_y = std::min(min_y, a.point.y);
    }
    EXPECT_NEAR(min_x, 0, 1e-9);
    EXPECT_NEAR(min_y, 0, 1e-9);
  }
}

TEST(io_pdf, the_later_definition_of_an_object_wins) {
  const auto docs = read("incremental.pdf");
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_EQ(docs[0].layers.size(), 1u);
  EXPECT_EQ(object(docs[0], 0).style.fill->color, (model::Color{0, 255, 0, 255}));
}

TEST(io_pdf, made_by_ghostscript_and_cairo) {
  const auto gs = read("gs_letter.pdf");
  ASSERT_EQ(gs.size(), 1u);
  EXPECT_DOUBLE_EQ(gs[0].width, 816);
  EXPECT_DOUBLE_EQ(gs[0].height, 1056);
  ASSERT_EQ(gs[0].layers.size(), 2u);
  EXPECT_DOUBLE_EQ(object(gs[0], 0).style.stroke->width, 0.75);
  EXPECT_EQ(object(gs[0], 1).style.fill->color, (model::Color{255, 0, 0, 255}));

  const auto cairo = read("cairo.pdf");
  ASSERT_EQ(cairo.size(), 1u);
  // The cairo numbers are compared with a tolerance because its files hold decimals that need not
  // convert back exactly; the page above comes out exact.
  EXPECT_NEAR(cairo[0].width, 200, 1e-6);
  EXPECT_NEAR(cairo[0].height, 150, 1e-6);
  ASSERT_EQ(cairo[0].layers.size(), 4u);
  EXPECT_EQ(object(cairo[0], 0).style.fill->color, (model::Color{0xe0, 0x30, 0x20, 255}));
  EXPECT_NEAR(object(cairo[0], 1).opacity, 0.5, 0.005);  // cairo writes 128/255
  const auto& curve = object(cairo[0], 2);
  ASSERT_TRUE(curve.style.stroke);
  EXPECT_NEAR(curve.style.stroke->width, 6, 1e-6);
  EXPECT_EQ(curve.style.stroke->dash.size(), 2u);
  EXPECT_NEAR(object(cairo[0], 3).opacity, 0.25, 0.005);
}

// cairo paints an element's own opacity as a transparency group drawn through
// the caller's alpha; nested opacities multiply.
TEST(io_pdf, transparency_groups_pass_their_alpha_on) {
  const auto page = read("cairo_group.pdf");
  ASSERT_EQ(page.size(), 1u);
  const double opacities[] = {0.5, 0.25, 0.25};
  ASSERT_EQ(page[0].layers.size(), std::size(opacities));
  // An alpha stored in 255ths can miss the intended value by up to about 0.002, so 0.005 lets that
  // through and still tells 0.25 from 0.5.
  for (std::size_t i = 0; i < std::size(opacities); ++i)
    EXPECT_NEAR(object(page[0], i).opacity, opacities[i], 0.005) << i;
}

TEST(io_pdf, refusals_are_their_sentences) {
  struct Row {
    std::string bytes;
    std::string sentence;
  };
  // The rows get further into the reader one after another: too short for the header, no header, a
  // header without objects, encryption, a catalog without pages, and finally pages that hold
  // nothing to draw. The catalog row has no trailer, yet it must get as far as the search for
  // pages.
  const std::vector<Row> rows{
      {"%PD", "Not a PDF file."},
      {"hello world, nothing here", "Not a PDF file."},
      {"%PDF-1.4\nno objects at all", "Not a readable PDF file."},
      {fixture("encrypted.pdf"), "The PDF is encrypted. Save an unprotected copy from a PDF viewer and import that."},
      {"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj", "No pages were found in the PDF."},
      {fixture("text_only.pdf"), "No vector artwork was found in the PDF. Text and images are not imported."},
  };
  for (const auto& row : rows) {
    imports::ImportBudget budget;
    const auto r = imports::read_pdf(row.bytes, "pdf", budget);
    ASSERT_FALSE(r.ok()) << row.sentence;
    EXPECT_EQ(r.message(), row.sentence);
  }
}

TEST(io_pdf, hostile_nesting_and_values_stay_safe) {
  // 100,000 nested arrays, a matrix that overflows to infinity, and a page
  // with one good square: the square is what comes through.
  std::string deep = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
                     "3 0 obj << /Type /Page /MediaBox [0 0 100 100] /Contents 4 0 R /X ";
  // The brackets sit under a key the page has no use for, but the parser must still pass them to
  // find the end of the dictionary. One call per level would go 100,000 calls deep on the stack.
  deep += std::string(100000, '[') + std::string(100000, ']');
  // This spells out 1e308, just under the largest double of about 1.8e308, so the number itself
  // still parses as finite.
  const std::string big = "1" + std::string(308, '0');  // PDF numbers have no exponent
  const std::string cm = big + " 0 0 " + big + " 0 0 cm ";
  // The second cm multiplies 1e308 by 1e308 and overflows. The line drawn under that matrix has no
  // finite coordinates and must be dropped, while Q brings back the matrix saved by q, so the
  // square after it is placed normally.
  deep += " >> endobj\n4 0 obj << >> stream\nq " + cm + cm + "0 0 m 1 1 l S Q 0 0 10 10 re f\nendstream endobj\n";
  imports::ImportBudget budget;
  const auto r = imports::read_pdf(deep, "pdf", budget);
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->at(0).layers.size(), 1u);
}

// cairo ends each filled shape with "h", a moveto and "f"; the moveto
// starts nothing, and an export writes no outline for it.
TEST(io_pdf, a_moveto_that_starts_nothing_is_no_subpath) {
  struct Row {
    std::string content;
    std::vector<std::size_t> anchors;  // per subpath
    bool closed;
  };
  // In the first two rows the last moveto follows a closed triangle and adds nothing, whether it
  // returns to the start or goes elsewhere. In the third, "5 5 m" is replaced by the next moveto,
  // leaving one open line of two anchors. The fourth has two real triangles, so a moveto after "h"
  // must still start a subpath when a line follows it.
  const std::vector<Row> rows = {
      {"0 0 m 10 0 l 10 10 l h 0 0 m f", {3}, true},
      {"0 0 m 10 0 l 10 10 l h 5 5 m S", {3}, true},
      {"5 5 m 0 0 m 10 0 l S", {2}, false},
      {"0 0 m 10 0 l 10 10 l h 20 20 m 30 20 l 30 30 l h 0 0 m f", {3, 3}, true},
  };
  for (const Row& r : rows) {
    const std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
                            "3 0 obj << /Type /Page /MediaBox [0 0 100 100] /Contents 4 0 R >> endobj\n"
                            "4 0 obj << >> stream\n1 0 0 rg " + r.content + "\nendstream endobj\n"
                            "trailer << /Root 1 0 R >>\n";
    imports::ImportBudget budget;
    const auto pages = imports::read_pdf(pdf, "pdf", budget);
    ASSERT_TRUE(pages.ok()) << pages.message();
    const auto& subs = path_of(object(pages->at(0), 0)).subpaths;
    ASSERT_EQ(subs.size(), r.anchors.size()) << r.content;
    for (std::size_t i = 0; i < subs.size(); ++i) {
      EXPECT_EQ(subs[i].anchors.size(), r.anchors[i]) << r.content;
      EXPECT_EQ(subs[i].closed, r.closed) << r.content;
    }
    // The row painted with S has a real outline and is left out of this check. For the filled
    // rows, a stroke attribute holding a colour would mean the export drew an outline that the
    // page never asked for.
    if (r.closed && object(pages->at(0), 0).style.fill) {
      const std::string svg = exports::to_svg(pages->at(0), {});
      EXPECT_EQ(svg.find("stroke=\"#"), std::string::npos) << svg;
    }
  }
}

TEST(io_pdf, a_spent_budget_keeps_what_was_painted) {
  imports::ImportBudget budget;
  // This is 8 MiB. Running out is not a refusal: the read still succeeds and returns what was
  // painted up to then.
  budget.limit = 8u << 20;
  const auto r = imports::read_pdf(fixture("zeros.pdf"), "pdf", budget);
  ASSERT_TRUE(r.ok()) << r.message();
  // The blue square before the zeros survives; the red one after them does not.
  ASSERT_EQ(r->at(0).layers.size(), 1u);
  EXPECT_EQ(object(r->at(0), 0).style.fill->color, (model::Color{0, 0, 255, 255}));
  EXPECT_LE(budget.used, budget.limit);
}

// A page whose content is split over several streams reads as the same
// content in one stream: operands, arrays, dictionaries, inline images and
// the graphics, marked-content and text state all run on into the next one.
TEST(io_pdf, content_split_over_streams_reads_as_one) {
  // Content streams are numbered from 10 so that they cannot collide with the fixed objects 1, 2,
  // 3 and 5. Object 5 is an optional-content group that the catalog turns off; the page's
  // resources name it /Off, which lets a row hide content with "/OC /Off BDC".
  const auto page_of = [](const std::vector<std::string>& streams) {
    std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R "
                      "/OCProperties << /D << /OFF [5 0 R] >> >> >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
                      "3 0 obj << /Type /Page /MediaBox [0 0 100 100] /Contents [";
    for (std::size_t i = 0; i < streams.size(); ++i) pdf += std::to_string(10 + i) + " 0 R ";
    pdf += "] /Resources << /Properties << /Off 5 0 R >> >> >> endobj\n"
           "5 0 obj << /Type /OCG >> endobj\n";
    for (std::size_t i = 0; i < streams.size(); ++i)
      pdf += std::to_string(10 + i) + " 0 obj << >> stream\n" + streams[i] + "\nendstream endobj\n";
    pdf += "trailer << /Root 1 0 R >>\n";
    imports::ImportBudget budget;
    auto r = imports::read_pdf(pdf, "pdf", budget);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
    return r.ok() ? std::move(r)->at(0) : model::Document{};
  };
  struct Row {
    const char* what;
    std::vector<std::string> streams;
    std::size_t layers;  // what the joined content paints
  };
  // The break between two streams has to count as white space: "[4" and "2]" make a dash of 4 and
  // 2, not of 42. State must outlive the break too. In the q and Q row the first square is green
  // and doubled in size and the second is neither. In the inline image row the rectangle is begun
  // before the image and filled after it, so skipping the image must not lose the path.
  const std::vector<Row> rows{
      {"a path across two streams", {"0 0 m 10 0 l", "10 10 l h 1 0 0 rg f"}, 1},
      {"operands split from their operator", {"0 0 1 rg 5 5 20", "20 re f"}, 1},
      {"a number that ends a stream", {"0 0 m 40 40 l 3", "w S"}, 1},
      {"a dash array split", {"0 0 m 50 0 l [4", "2] 0 d S"}, 1},
      {"a saved state restored in the next stream", {"q 0 1 0 rg 2 0 0 2 0 0 cm", "0 0 5 5 re f Q 0 0 5 5 re f"}, 2},
      {"hidden marked content closed in the next stream", {"/OC /Off BDC 0 0 5 5 re f", "EMC 1 1 5 5 re f"}, 1},
      {"an inline image whose data runs on", {"0 0 5 5 re BI /W 1 /H 1 /BPC 8 /CS /G ID \x01", "\x02 EI f"}, 1},
      {"a text object split between streams", {"BT /F1 12 Tf 10 10 Td", "(x) Tj ET 0 0 5 5 re f"}, 1},
      {"a string left open", {"BT (a) Tj (b", "c) Tj ET 0 0 m 9 9 l S"}, 1},
      {"an empty stream between", {"0 0 m", "", "20 20 l S"}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string joined;
    // The reference content puts a newline where each stream ended, also around the empty stream.
    for (const auto& s : row.streams) joined += (joined.empty() ? "" : "\n") + s;
    const model::Document one = page_of({joined});
    // The count is checked on its own because the comparison below would also pass if both
    // readings were wrong in the same way, for instance both empty.
    EXPECT_EQ(one.layers.size(), row.layers);
    EXPECT_EQ(page_of(row.streams), one);
  }
}

// Streams are freed one by one, yet what a page decoded counts until the page
// ends: a page listing one stream again and again stops at the budget rather
// than decoding it without end.
TEST(io_pdf, a_stream_listed_again_and_again_stops_at_the_budget) {
  // Each blank stream is 3 MiB and fits the 8 MiB limit alone. The page lists it three times, 9
  // MiB in total, so the limit is passed before the last stream and its red square is not reached.
  const std::string blank(3u << 20, ' ');
  std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
                    "3 0 obj << /Type /Page /MediaBox [0 0 100 100] /Contents [5 0 R 4 0 R 4 0 R 4 0 R 6 0 R] >> endobj\n"
                    "4 0 obj << >> stream\n" + blank + "\nendstream endobj\n"
                    "5 0 obj << >> stream\n0 0 1 rg 0 0 5 5 re f\nendstream endobj\n"
                    "6 0 obj << >> stream\n1 0 0 rg 50 50 5 5 re f\nendstream endobj\n";
  imports::ImportBudget budget;
  budget.limit = 8u << 20;
  const auto r = imports::read_pdf(pdf, "pdf", budget);
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->at(0).layers.size(), 1u);
  EXPECT_EQ(object(r->at(0), 0).style.fill->color, (model::Color{0, 0, 255, 255}));
}

TEST(io_pdf, load_replaces_the_project_or_leaves_it) {
  editor::Editor ed(500, 400);
  // The whole editor state is kept as text, so a failed load that changed anything saved in it
  // would show.
  const std::string before = ed.to_json();
  const auto failed = imports::load_pdf(ed, fixture("text_only.pdf"), std::string("t.pdf"));
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(ed.to_json(), before);

  const std::string bytes = fixture("two_pages.pdf");
  ASSERT_TRUE(imports::load_pdf(ed, bytes, std::string("two.pdf")).ok());
  EXPECT_EQ(ed.sheet_names(), (std::vector<std::string>{"Artboard 1", "Artboard 2"}));
  EXPECT_EQ(ed.active_sheet(), 0u);
  // Object 1 is the first object of the first page, and its origin records where it came from: the
  // format and the file name given to the load.
  const model::Origin* origin = ed.object_origin(1);
  ASSERT_TRUE(origin);
  const auto& imported = std::get<model::Origin::Imported>(origin->value);
  EXPECT_EQ(imported.format, "pdf");
  EXPECT_EQ(imported.source, std::optional<std::string>("two.pdf"));
  EXPECT_EQ(imported.hash->size(), 64u);
}



// One page whose content is the given streams: each a dictionary's entries
// and the data.
std::string page_of(const std::vector<std::pair<std::string, std::string>>& streams,
                    const std::string& resources = "", const std::string& more = "") {
  // Content streams are numbered from 10, so callers can use lower numbers for their own objects.
  // `resources` goes inside the page's resource dictionary, while `more` must hold complete
  // objects, as it is put between the streams and the trailer. A stream has no /Length unless the
  // caller gives one, so the reader must find its end by "endstream".
  std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
                    "3 0 obj << /Type /Page /MediaBox [0 0 100 100] /Resources << " + resources + " >> /Contents [";
  for (std::size_t i = 0; i < streams.size(); ++i) pdf += std::to_string(10 + i) + " 0 R ";
  pdf += "] >> endobj\n";
  for (std::size_t i = 0; i < streams.size(); ++i)
    pdf += std::to_string(10 + i) + " 0 obj << " + streams[i].first + " >> stream\n" + streams[i].second +
           "\nendstream endobj\n";
  return pdf + more + "trailer << /Root 1 0 R >>\n";
}

std::string hex_of(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned because a negative char shifted right would index before the
  // table. The letter "r", 0x72, gives "72".
  for (unsigned char c : s) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// A zlib stream of stored (uncompressed) blocks: what Flate reads without a
// compressor at hand.
std::string stored_zlib(std::string_view data) {
  // The zlib header is valid when its two bytes, read as one number, divide by 31: 0x7801 is
  // 30721, or 31 times 991.
  std::string out = "\x78\x01";
  // The loop runs at least once, so empty data still gets its one final block of length zero.
  do {
    // A stored block keeps its length in 16 bits, so longer data is cut up. The 4 MiB used further
    // down become 64 full blocks and a last one of 64 bytes.
    const std::size_t n = std::min<std::size_t>(data.size(), 65535);
    // The lowest bit marks the last block and the two above it, both zero, mean "stored". The
    // other bits pad to a byte boundary, where the length must start.
    out += data.size() == n ? '\x01' : '\x00';
    // The length is written low byte first and then again with its bits inverted, which a decoder
    // uses as a check. For 23 bytes that is 17 00 e8 ff.
    out += {static_cast<char>(n & 255), static_cast<char>(n >> 8), static_cast<char>(~n & 255),
            static_cast<char>((~n >> 8) & 255)};
    out += data.substr(0, n);
    data.remove_prefix(n);
  } while (!data.empty());
  return out + std::string(4, '\0');  // the checksum is not checked
}

// Filters and references that once read freed memory, cast a number past any
// object number or sized a predictor row by what the file claimed: each page
// paints its one square, however its stream or a neighbour is written.
TEST(io_pdf, streams_decode_within_what_they_hold) {
  const std::string square = "0 0 1 rg 0 0 10 10 re f";
  struct Row {
    std::string what;
    std::vector<std::pair<std::string, std::string>> streams;
  };
  // The sizes in the decode parameters are claims and not to be allocated: a million columns of a
  // million one-byte colours is 10^12 bytes a row, while the data holds one filter byte and the
  // square. The object number 99999999999 does not fit in 32 bits, and the stream whose length
  // refers to it paints nothing, so the square before it is the single layer.
  const std::vector<Row> rows{
      {"ASCIIHex", {{"/Filter /ASCIIHexDecode", hex_of(square + "              ") + ">"}}},
      {"ASCIIHex under its short name, spaced, with an odd last digit", {{"/Filter /AHx", [&] {
         std::string spaced;
         // A space goes in after every four digits: at length 4 the string takes a space and a
         // digit, and three digits later it has length 9, where the test is true again.
         for (char c : hex_of(square)) spaced += spaced.size() % 5 == 4 ? std::string(" ") + c : std::string(1, c);
         // The odd digit counts as if a 0 followed, so "0a3" decodes to a newline and 0x30, the
         // character "0". That is a lone operand after the fill and paints nothing. There is no
         // closing ">" here, so the end of the data has to do.
         return spaced + " 0a3";
       }()}}},
      {"a reference to an object number no file can have", {{"", square}, {"/Length 99999999999 0 R", "0 0 m S"}}},
      {"a PNG predictor claiming rows of a terabyte",
       {{"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 1000000 /BitsPerComponent 8 /Columns 1000000 >>",
         stored_zlib(std::string(1, '\0') + square)}}},
      {"a horizontal predictor claiming long rows",
       {{"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 1 /Columns 1000000 >>", [&] {
         std::string differences = square;
         // Predictor 2 stores each byte as the difference from the one on its left, and the first
         // byte stays as it is. "0 0" becomes 30 f0 10, since 0x20 less 0x30 wraps to f0. The
         // decoder must undo this on 23 bytes of a row said to be a million long.
         for (std::size_t i = square.size() - 1; i > 0; --i)
           differences[i] = static_cast<char>(square[i] - square[i - 1]);
         return stored_zlib(differences);
       }()}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    imports::ImportBudget budget;
    const auto r = imports::read_pdf(page_of(row.streams), "pdf", budget);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->at(0).layers.size(), 1u);
    EXPECT_EQ(object(r->at(0), 0).style.fill->color, (model::Color{0, 0, 255, 255}));
  }
}

// Inputs that once grew without bound: each stops at the budget (a small one
// here) and keeps the square painted before, saying it was cut short.
TEST(io_pdf, amplifying_files_stop_at_the_budget) {
  const std::pair<std::string, std::string> square{"", "0 0 1 rg 0 0 10 10 re f"};
  std::string objstm_index;
  // Each pair gives an object number and an offset, and the offset is always 0. As /First is the
  // length of this index, all 65,536 objects begin at the same array of 100,000 numbers, and
  // parsing it afresh for each would produce over six billion values from a small file.
  for (int i = 0; i < 65536; ++i) objstm_index += std::to_string(100 + i) + " 0 ";
  std::string big_array = "[";
  for (int i = 0; i < 100000; ++i) big_array += "1 ";
  big_array += "]";
  struct Row {
    std::string what, pdf;
  };
  // The growth differs from row to row. Each "z" in ASCII85 stands for four zero bytes, so 4 MiB
  // turn into 16. The form calls itself three times, which triples the calls at each level, and
  // its 20,000 spaces make each pass cost something. In each row the square is painted first, so
  // it is there when the reading stops.
  const std::vector<Row> rows{
      {"Flate then ASCII85 of zero groups",
       page_of({square, {"/Filter [/FlateDecode /ASCII85Decode]", stored_zlib(std::string(4u << 20, 'z'))}})},
      {"an object stream whose objects all start at one large array",
       page_of({square}, "", "5 0 obj << /Type /ObjStm /N 65536 /First " + std::to_string(objstm_index.size()) +
                                  " >> stream\n" + objstm_index + big_array + "\nendstream endobj\n")},
      {"a form drawn three times by itself at every level",
       page_of({square, {"", "/X Do"}}, "/XObject << /X 5 0 R >>",
               "5 0 obj << /Subtype /Form /Resources << /XObject << /X 5 0 R >> >> >> stream\n" +
                   std::string(20000, ' ') + "0 0 m 1 1 l S /X Do /X Do /X Do\nendstream endobj\n")},
      {"a colour function run again for every colour set",
       page_of({square, {"", [] {
                  std::string s = "/S cs";
                  // Each scn sets a colour and so needs the function below: 200 runs of some
                  // 20,000 operators make about four million, twice the step limit set for these
                  // rows.
                  for (int i = 0; i < 200; ++i) s += " 1 scn";
                  return s;
                }()}},
               "/ColorSpace << /S [/Separation /A /DeviceRGB 5 0 R] >>", [] {
                 std::string program = "{";
                 for (int i = 0; i < 10000; ++i) program += " dup pop";
                 // The pairs before this leave the stack as it was. The two copies turn the single
                 // input into the three values that the RGB range asks for.
                 program += " dup dup }";
                 return "5 0 obj << /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >> stream\n" + program +
                        "\nendstream endobj\n";
               }())},
      {"many pages that paint nothing", [] {
         std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [";
         for (int i = 0; i < 2000; ++i) pdf += std::to_string(100 + i) + " 0 R ";
         pdf += "] >> endobj\n10 0 obj << >> stream\n0 0 1 rg 0 0 10 10 re f\nendstream endobj\n"
                "11 0 obj << >> stream\nn\nendstream endobj\n";
         for (int i = 0; i < 2000; ++i)
           pdf += std::to_string(100 + i) + " 0 obj << /Type /Page /MediaBox [0 0 100 100] /Contents " +
                  (i == 0 ? "10" : "11") + " 0 R >> endobj\n";
         return pdf + "trailer << /Root 1 0 R >>\n";
       }()},
      {"many small paths", page_of({square, {"", [] {
                                              std::string s;
                                              for (int i = 0; i < 100000; ++i) s += "0 0 m 1 1 l S ";
                                              return s;
                                            }()}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    imports::ImportBudget budget;
    // All three limits are lowered because the rows run into different ones. The artwork limit is
    // a thousand times kPaintedPathBytes, against the 100,000 paths of the last row.
    budget.limit = 4u << 20;
    budget.artwork_limit = 1000 * imports::kPaintedPathBytes;
    budget.step_limit = 2'000'000;
    const auto r = imports::read_pdf(row.pdf, "pdf", budget);
    ASSERT_TRUE(r.ok()) << r.message();
    // At least one layer and not exactly one, because some rows paint more before they stop. The
    // square is still object 0.
    ASSERT_GE(r->at(0).layers.size(), 1u);
    EXPECT_EQ(object(r->at(0), 0).style.fill->color, (model::Color{0, 0, 255, 255}));
    // The result is a success even when cut short, so this flag on the budget is how a caller
    // finds out.
    EXPECT_TRUE(budget.partial);
    EXPECT_LE(budget.used, budget.limit);
  }
}

// An object stream may define an object under the number of another object
// stream not yet read: that one is then no stream any more, and is passed
// over; the page still reads.
TEST(io_pdf, object_streams_replaced_before_they_are_read) {
  const std::pair<std::string, std::string> square{"", "0 0 1 rg 0 0 10 10 re f"};
  // /First is the length of the index: "20 0 " is five bytes, and "6 0 " in the rows below is
  // four. Reading object 5 therefore redefines object 6, which is this stream, as a number, a
  // dictionary or a reference back to object 5. The dictionary row even keeps /Type /ObjStm, so
  // the type alone does not prove there is a stream to read.
  const std::string second = "6 0 obj << /Type /ObjStm /N 1 /First 5 >> stream\n20 0 << >>\nendstream endobj\n";
  struct Row {
    std::string what, first;
  };
  const std::vector<Row> rows{
      {"by a number", "5 0 obj << /Type /ObjStm /N 1 /First 4 >> stream\n6 0 7\nendstream endobj\n"},
      {"by a dictionary", "5 0 obj << /Type /ObjStm /N 1 /First 4 >> stream\n6 0 << /Type /ObjStm /N 1 >>\nendstream endobj\n"},
      {"by a reference", "5 0 obj << /Type /ObjStm /N 1 /First 4 >> stream\n6 0 5 0 R\nendstream endobj\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    imports::ImportBudget budget;
    const auto r = imports::read_pdf(page_of({square}, "", row.first + second), "pdf", budget);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->at(0).layers.size(), 1u);
    EXPECT_EQ(object(r->at(0), 0).style.fill->color, (model::Color{0, 0, 255, 255}));
  }
}

// Trailers are read once each: dictionaries left open one after another used
// to be read again from every "trailer" inside them, for minutes.
TEST(io_pdf, trailers_left_open_are_read_once) {
  std::string pdf = page_of({{"", "0 0 1 rg 0 0 10 10 re f"}});
  // None of these dictionaries is closed, so each contains all that follow it. Starting again at
  // each "trailer" would visit over a billion of them for 50,000 copies.
  for (int i = 0; i < 50000; ++i) pdf += "trailer<<";
  imports::ImportBudget budget;
  const auto r = imports::read_pdf(pdf, "pdf", budget);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->at(0).layers.size(), 1u);
  // Fewer steps than bytes means the work grew with the file's length and not with its square.
  EXPECT_LT(budget.steps, pdf.size());
}

// The import tells when it kept only part of the file.
TEST(io_pdf, load_says_when_it_imported_only_part) {
  editor::Editor ed(100, 100);
  const auto whole = imports::load_pdf(ed, page_of({{"", "0 0 10 10 re f"}}), std::nullopt);
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->partial);
  // A page ends at its operator cap.
  std::string capped = "0 0 10 10 re f";
  // "n" ends a path without painting, so these operators use up the cap and add no layers. With
  // the "re" and "f" before them the page is over the cap before the second square, which is why
  // one layer is expected below.
  for (long i = 0; i < imports::kMaxOperatorsPerPage; ++i) capped += " n";
  const auto part = imports::load_pdf(ed, page_of({{"", capped + " 20 20 10 10 re f"}}), std::nullopt);
  ASSERT_TRUE(part.ok());
  EXPECT_TRUE(part->partial);
  EXPECT_EQ(ed.document().layers.size(), 1u);
}

}  // namespace

namespace {

// A crop box reaching past the media box is cut to it, as viewers show the
// page; one wholly outside it leaves the media box.
TEST(io_pdf, the_crop_box_is_cut_to_the_media_box) {
  struct Row {
    std::string what, pdf;
    double width, height;
  };
  // The page draws a line because a file with nothing to draw is refused before its size could be
  // checked. In some rows the line lies outside the crop box, and the read must still succeed.
  const auto page = [](const std::string& boxes) {
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
           "3 0 obj << /Type /Page " + boxes + " /Contents 4 0 R >> endobj\n"
           "4 0 obj << >> stream\n10 10 m 20 20 l S\nendstream endobj\n"
           "trailer << /Root 1 0 R >>\n";
  };
  // The size is that of the overlap: [50 -20 300 80] on a page of 200 by 100 leaves x from 50 to
  // 200 and y from 0 to 80, so 150 by 80 points. The last row gives no media box, and the crop box
  // is cut to a default page of 612 by 792.
  const std::vector<Row> rows{
      {"a crop box around the media box", fixture("pdf-cropbox-outside-mediabox.pdf"), 200 * 4.0 / 3, 100 * 4.0 / 3},
      {"a crop box across an edge", page("/MediaBox [0 0 200 100] /CropBox [50 -20 300 80]"), 150 * 4.0 / 3,
       80 * 4.0 / 3},
      {"a crop box inside", page("/MediaBox [0 0 200 100] /CropBox [10 10 60 30]"), 50 * 4.0 / 3, 20 * 4.0 / 3},
      {"a crop box outside", page("/MediaBox [0 0 200 100] /CropBox [300 300 400 400]"), 200 * 4.0 / 3,
       100 * 4.0 / 3},
      {"a crop box around the default page", page("/CropBox [-10 -10 700 900]"), 612 * 4.0 / 3, 792 * 4.0 / 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    imports::ImportBudget budget;
    const auto pages = imports::read_pdf(row.pdf, "pdf", budget);
    ASSERT_TRUE(pages.ok()) << pages.message();
    EXPECT_NEAR(pages->at(0).width, row.width, 1e-9);
    EXPECT_NEAR(pages->at(0).height, row.height, 1e-9);
  }
}

}  // namespace
