/*
 * Loads SVG text into an editor, as a whole file or as a fragment added to existing artwork, and
 * checks what the document then holds. The tests cover the page size and background, the objects'
 * origins, and the limits that cut a large import short. A cut import still succeeds: it reports
 * itself as partial and leaves a note on the editor, which the next whole import clears.
 */
#include "zarvik-editor/io/svg_entry.h"

#include <gtest/gtest.h>

#include "io_fixture.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/svg_export.h"

namespace {

TEST(IoSvgEntry, RoundTripKeepsSizeAndBackground) {
  auto doc = io_fixture::page(400, 300);
  doc.background = model::Color{0xad, 0xd8, 0xe6, 255};
  for (int i = 0; i < 3; ++i) {
    auto r = io_fixture::rect(10.0 * i, 5, 20, 20);
    r.style.fill = model::Fill{{0, 0, 0, 255}};
    io_fixture::add(doc, r);
  }
  const std::string svg = exports::to_svg(doc, {});
  // Starting at 100 x 100 proves that 400 x 300 came from the file.
  editor::Editor ed(100, 100);
  ASSERT_TRUE(imports::load_svg(ed, svg, 96, true, "a.svg").ok());
  EXPECT_EQ(ed.width(), 400);
  EXPECT_EQ(ed.height(), 300);
  EXPECT_EQ(ed.background(), "#add8e6");
  std::size_t objects = 0;
  for (const auto& l : ed.document().layers) objects += l.objects.size();
  // The export also writes the background as a rectangle. It must come back as the page's
  // background and not as a fourth object.
  EXPECT_EQ(objects, 3u);
  editor::Editor kept(100, 100);
  // With false as the fourth argument the artwork is loaded but the editor keeps its own page
  // size.
  ASSERT_TRUE(imports::load_svg(kept, svg, 96, false, std::nullopt).ok());
  EXPECT_EQ(kept.width(), 100);
}

TEST(IoSvgEntry, SizeRules) {
  struct Row {
    std::string root;
    double dpi, width;
  };
  // The expected widths are in px at 96 to the inch. The file's own 72 beats the 300 asked for:
  // 720 x 96 / 72 = 960. 50.8 mm is 2 in, so 192. A plain 72 read at 72 to the inch is 1 in, so
  // 96. A root without a size, read with a negative resolution, gives 1000.
  const std::vector<Row> rows = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" data-kv-dpi="72" width="720" height="10"/>)", 300, 960},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="50.8mm" height="10mm" viewBox="0 0 40 20"/>)", 96, 192},
      // Millimetres are millimetres whatever the resolution asked for.
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="50.8mm" height="10mm" viewBox="0 0 40 20"/>)", 72, 192},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="10" viewBox="0 0 40 20"/>)", 72, 96},
      {R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", -5, 1000},
  };
  for (const Row& r : rows) {
    editor::Editor ed(10, 10);
    ASSERT_TRUE(imports::load_svg(ed, r.root, r.dpi, true, std::nullopt).ok());
    EXPECT_EQ(ed.width(), r.width) << r.root;
  }
}

// Uses of uses past the reader's cap: the import keeps what it drew and says
// it is only part of the file, in the sentence the other readers give.
TEST(IoSvgEntry, ACutShortImportSaysSo) {
  // The innermost group is empty, so the cap is reached by the number of references and not by the
  // amount of artwork. Six levels of ten uses each come to a million references to w0.
  std::string body = "<defs><g id=\"w0\"/>";
  for (int level = 1; level <= 6; ++level) {
    body += "<g id=\"w" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k) body += "<use href=\"#w" + std::to_string(level - 1) + "\"/>";
    body += "</g>";
  }
  // The rectangle stands before the large use, so it is already read when the cap is reached. It
  // is the single layer expected below.
  body += "</defs><rect width=\"5\" height=\"5\"/><use href=\"#w6\"/>";
  const std::string root = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
  editor::Editor ed(100, 100);
  const auto cut = imports::load_svg(ed, root + body + "</svg>", 96, true, "uses.svg");
  ASSERT_TRUE(cut.ok()) << cut.message();
  EXPECT_TRUE(cut->partial);
  EXPECT_EQ(ed.import_note(), std::optional<std::string>(imports::kImportedInPart));
  EXPECT_EQ(ed.document().layers.size(), 1u);
  // The same editor is loaded again, to show that a whole import removes the note left by the cut
  // one.
  const auto whole = imports::load_svg(ed, root + "<rect width=\"5\" height=\"5\"/></svg>", 96, true, "one.svg");
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->partial);
  EXPECT_FALSE(ed.import_note());
}

// A path of 20,000 segments placed through three levels of ten uses each: a
// thousand copies, some five gigabytes as a document.
std::string amplified_path() {
  std::string d = "M0 0";
  // Each step adds one anchor to a single subpath, so the path has 20,001 anchors in about 100 kB
  // of text.
  for (int i = 0; i < 20000; ++i) d += " l1 1";
  std::string body = "<defs><path id=\"u0\" d=\"" + d + "\"/>";
  for (int level = 1; level <= 3; ++level) {
    body += "<g id=\"u" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k) body += "<use href=\"#u" + std::to_string(level - 1) + "\"/>";
    body += "</g>";
  }
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)" + body +
         "</defs><use href=\"#u3\"/></svg>";
}

// What the document's objects cost as the import's budget counts them.
std::size_t artwork_of(const model::Document& doc, std::uint64_t from_id = 0) {
  std::size_t bytes = 0;
  for (const auto& layer : doc.layers)
    for (const auto& o : layer.objects) {
      // Ids are handed out in rising order, so passing the next_id noted before an import counts
      // only the objects that import added.
      if (o.id < from_id) continue;
      std::size_t elements = 5;
      if (const auto* vp = std::get_if<model::VectorPath>(&o.geometry.value)) {
        // One element for each subpath and one for each anchor: the long path above counts 1 +
        // 20,001 = 20,002. Objects that are not vector paths count as a flat five.
        elements = vp->subpaths.size();
        for (const auto& sub : vp->subpaths) elements += sub.anchors.size();
      }
      bytes += imports::kPaintedPathBytes + elements * imports::kPathElemBytes;
    }
  return bytes;
}

// Copies made through uses count against the import's document budget, in a
// file opened and in a fragment added to the page's artwork alike: each stops
// within it, keeps what it read and says it is only part.
TEST(IoSvgEntry, UsesOfALongPathStopAtTheImportsBudget) {
  const std::string text = amplified_path();
  {
    editor::Editor ed(100, 100);
    const auto cut = imports::load_svg(ed, text, 96, true, "uses.svg");
    ASSERT_TRUE(cut.ok()) << cut.message();
    EXPECT_TRUE(cut->partial);
    EXPECT_EQ(ed.import_note(), std::optional<std::string>(imports::kImportedInPart));
    // Without this an import that dropped everything would also pass the budget check.
    EXPECT_GT(ed.document().layers.size(), 0u);
    EXPECT_LE(artwork_of(ed.document()), imports::kImportArtworkBytes);
  }
  {
    editor::Editor ed(100, 100);
    ASSERT_TRUE(imports::import_svg_fragment(ed, R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)",
                                             R"({"kind":"traced"})").ok());
    EXPECT_FALSE(ed.import_note());
    // A copy, not a reference: it must keep the old layer and next_id while the import changes the
    // editor's document.
    const model::Document before = ed.document();
    const auto cut = imports::import_svg_fragment(ed, text, R"({"kind":"traced"})");
    ASSERT_TRUE(cut.ok()) << cut.message();
    EXPECT_TRUE(cut->partial);
    EXPECT_EQ(ed.import_note(), std::optional<std::string>(imports::kImportedInPart));
    ASSERT_GT(ed.document().layers.size(), 1u);
    // The artwork already on the page is untouched by an import that was cut short.
    EXPECT_EQ(ed.document().layers[0], before.layers[0]);
    EXPECT_LE(artwork_of(ed.document(), before.next_id), imports::kImportArtworkBytes);
    // The next fragment read whole clears the note.
    const auto whole = imports::import_svg_fragment(
        ed, R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)", R"({"kind":"traced"})");
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole->partial);
    EXPECT_FALSE(ed.import_note());
  }
}

TEST(IoSvgEntry, FragmentMarksOnlyNewObjects) {
  editor::Editor ed(100, 100);
  ASSERT_TRUE(imports::import_svg_fragment(ed, R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)",
                                           R"({"kind":"imported","format":"svg"})").ok());
  const std::string before = ed.to_json();
  // Two ways to fail: SVG text that breaks off, and a readable SVG whose origin has a number as
  // its kind. Neither may leave a trace in the document, so the JSON is compared as a whole.
  EXPECT_FALSE(imports::import_svg_fragment(ed, "<svg", R"({"kind":"traced"})").ok());
  EXPECT_FALSE(imports::import_svg_fragment(ed, "<svg/>", R"({"kind":12})").ok());
  EXPECT_EQ(ed.to_json(), before);
  // The fragment's width of 9 in is ignored; the page stays at 100 as checked at the end.
  ASSERT_TRUE(imports::import_svg_fragment(ed, R"(<svg xmlns="http://www.w3.org/2000/svg" width="9in"><rect width="5" height="5"/></svg>)",
                                           R"({"kind":"traced"})").ok());
  ASSERT_EQ(ed.document().layers.size(), 2u);
  EXPECT_EQ(ed.document().layers[0].objects[0].origin,
            (model::Origin{model::Origin::Imported{"svg", std::nullopt, std::nullopt}}));
  EXPECT_EQ(ed.document().layers[1].objects[0].origin, (model::Origin{model::Origin::Traced{}}));
  EXPECT_EQ(ed.width(), 100);
}

}  // namespace
