// The pure side of printing: paper lookup, the printer order, the page
// layout, the device page geometry, marks and the log line.
#include <gtest/gtest.h>

#include <cmath>

#include "app/print/print.h"

namespace {

// The margins go in as left 4, top 5, right 6, bottom 7. All four differ, so a mix-up when the
// page is turned shows in the numbers.
print::Paper a4_with_margins() { return print::paper_from_margins("A4", 210, 297, 4, 5, 6, 7); }

TEST(PrintLayout, LandscapeTurnsMarginsFitsAndOverflows) {
  const print::Paper paper = a4_with_margins();
  auto fit = print::layout_page(paper, print::Orientation::landscape, print::PrintScaling::fit, 100, 50, std::nullopt);
  EXPECT_DOUBLE_EQ(fit.page_width, 297);
  EXPECT_DOUBLE_EQ(fit.page_height, 210);
  // Turning the page moves the bottom margin (7) to the left and the left one (4) to the top. What
  // remains is 297 - 7 - 5 = 285 wide and 210 - 4 - 6 = 200 high.
  EXPECT_DOUBLE_EQ(fit.printable.x, 7);
  EXPECT_DOUBLE_EQ(fit.printable.y, 4);
  EXPECT_DOUBLE_EQ(fit.printable.width, 285);
  EXPECT_DOUBLE_EQ(fit.printable.height, 200);
  // The smaller of 285 / 100 = 2.85 and 200 / 50 = 4.
  EXPECT_DOUBLE_EQ(fit.scale, 2.85);
  EXPECT_DOUBLE_EQ(fit.artwork.x, 7);
  // Centred in the printable area: the artwork is 142.5 high, so y is 4 + (200 - 142.5) / 2 =
  // 32.75.
  EXPECT_DOUBLE_EQ(fit.artwork.y, 32.75);
  EXPECT_FALSE(fit.overflows);

  auto actual = print::layout_page(paper, print::Orientation::landscape, print::PrintScaling::actual, 100, 50,
                                   print::RectMm{0, 0, 100, 50});
  EXPECT_DOUBLE_EQ(actual.scale, 1);
  EXPECT_DOUBLE_EQ(actual.artwork.x, 0);
  EXPECT_TRUE(actual.overflows);
  // The content starts at 0,0 and the printable area at 7,4. The result is the largest excess on
  // one side, not the sum of the two.
  EXPECT_DOUBLE_EQ(actual.overflow_mm, 7);

  // A zero-width artwork: no fit, and an empty content never overflows.
  auto empty = print::layout_page(paper, print::Orientation::portrait, print::PrintScaling::fit, 0, 50, std::nullopt);
  // There is no width to divide by, so the scale falls back to 1.
  EXPECT_DOUBLE_EQ(empty.scale, 1);
  EXPECT_FALSE(empty.overflows);
}

TEST(PrintLayout, FindPaperByIdThenNameIgnoringAsciiCase) {
  std::vector<print::Paper> papers = {print::paper_from_margins("Letter", 215.9, 279.4, 6.35, 0, 6.35, 0),
                                      print::paper_from_margins("A4", 210, 297, 4, 4, 4, 4)};
  // Only the name changes and the id stays "Letter", so the two ways of finding a paper can be
  // told apart.
  papers[0].name = "US Letter";
  EXPECT_EQ(print::find_paper(papers, "a4"), &papers[1]);
  EXPECT_EQ(print::find_paper(papers, "us letter"), &papers[0]);
  EXPECT_EQ(print::find_paper(papers, "A5"), nullptr);
  print::PrinterCapabilities caps;
  // This copies the papers, so the pointers below are compared with the elements of caps.papers
  // and no longer with the local list.
  caps.papers = papers;
  caps.current_paper = "A4";
  // The order of choice is the requested paper after trimming, then the printer's current paper,
  // then the first in the list. Blank and unknown requests both fall through to the second.
  EXPECT_EQ(print::choose_paper(caps, std::string(" LETTER ")), &caps.papers[0]);
  EXPECT_EQ(print::choose_paper(caps, std::string("   ")), &caps.papers[1]);
  EXPECT_EQ(print::choose_paper(caps, std::string("nothing")), &caps.papers[1]);
  caps.current_paper.reset();
  EXPECT_EQ(print::choose_paper(caps, std::nullopt), &caps.papers[0]);
}

TEST(PrintLayout, BorderlessAtFiveHundredthsAndNoNegativeMargins) {
  // A margin of exactly 0.05 mm still counts as borderless.
  EXPECT_TRUE(print::paper_from_margins("P", 100, 100, 0.042, 0.05, 0.05, 0).borderless);
  EXPECT_FALSE(print::paper_from_margins("P", 100, 100, 4.233, 4.233, 4.233, 4.233).borderless);
  EXPECT_DOUBLE_EQ(print::paper_from_margins("P", 100, 100, 0, 0, -1, -2).right, 0);
}

TEST(PrintLayout, DefaultPrinterFirstOthersInOrder) {
  auto list = print::order_printers({{"b", true, false}, {"c", true, false}, {"a", true, true}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "a");
  EXPECT_EQ(list[1].name, "b");
  EXPECT_EQ(list[2].name, "c");
}

TEST(PrintLayout, ResolutionChoicesAndParsing) {
  // The label uses the first number of each pair, so 1200 x 600 becomes "1200 dpi".
  EXPECT_EQ(print::resolution_choices({{300, 300}, {600, 600}, {1200, 600}}),
            (std::vector<std::string>{"300 dpi", "600 dpi", "1200 dpi"}));
  struct Row {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // The first word alone must be a positive number that fits 32 bits. "600dpi" fails because
  // without the space the unit is part of that word.
  for (const Row& r : std::vector<Row>{{"600 dpi", 600},
                                       {"  +600\tdpi", 600},
                                       {"600dpi", std::nullopt},
                                       {"0 dpi", std::nullopt},
                                       {"-5", std::nullopt},
                                       {"high", std::nullopt},
                                       {"99999999999 dpi", std::nullopt}})
    EXPECT_EQ(print::parse_resolution_choice(r.text), r.value) << r.text;
}

TEST(PrintLayout, DevicePlacementFitAndExact) {
  // Letter, 18 pt side margins, at 600 dpi.
  const print::Paper letter = print::paper_from_margins("Letter", 215.9, 279.4, 6.35, 0, 6.35, 0);
  const print::DeviceCaps dc = print::device_caps(letter, {600, 600}, print::Orientation::portrait);
  // 215.9 mm is 8.5 inches or 5100 dots, and each 6.35 mm margin takes 150 of them.
  EXPECT_EQ(dc.horz_res, 4800);
  EXPECT_EQ(dc.vert_res, 6600);
  EXPECT_EQ(dc.offset_x, 150);
  const print::Dest fit = print::place_raster(dc, 1000, 500, {});
  EXPECT_EQ(fit.x, 0);
  EXPECT_EQ(fit.y, 2100);
  EXPECT_EQ(fit.width, 4800);
  EXPECT_EQ(fit.height, 2400);
  // 2880 pixels at 288 per inch are 10 inches, 6000 dots. The position counts from the paper's
  // edge, so x is minus the 150-dot margin; the size is kept although it exceeds the 5100-dot
  // paper.
  const print::Dest exact = print::place_raster(dc, 2880, 2880, {288.0});
  EXPECT_EQ(exact.x, -150);
  EXPECT_EQ(exact.y, 0);
  EXPECT_EQ(exact.width, 6000);
  EXPECT_EQ(exact.height, 6000);
  // Landscape: the paper's bottom margin becomes the left one.
  const print::DeviceCaps land = print::device_caps(letter, {600, 600}, print::Orientation::landscape);
  EXPECT_EQ(land.physical_width, 6600);
  EXPECT_EQ(land.offset_x, 0);
  EXPECT_EQ(land.offset_y, 150);
}

TEST(PrintLayout, OverWhiteAndMarkBarsClipped) {
  EXPECT_EQ(print::over_white(200, 0), 255);
  // (200 * 128 + 255 * 127) / 255 is about 227.4.
  EXPECT_EQ(print::over_white(200, 128), 227);
  EXPECT_EQ(print::over_white(100, 128), 177);
  EXPECT_EQ(print::over_white(50, 128), 152);
  EXPECT_EQ(print::over_white(50, 255), 50);

  std::vector<std::uint8_t> rgba(10 * 10 * 4, 255);
  // A leg from (-5, 2) to (3, 2) CSS pixels at scale 1, half stroke 0.5.
  print::paint_mark_legs(rgba, 10, 10, {{-5, 2, 3, 2}}, 1, 0.5);
  // Half a stroke on each side makes the bar reach from y 1.5 to 2.5, so rows 1 and 2 are painted
  // although each is only half covered. The part left of x = 0 is cut off.
  auto black = [&](int x, int y) { return rgba[(y * 10 + x) * 4] == 0 && rgba[(y * 10 + x) * 4 + 3] == 255; };
  EXPECT_TRUE(black(0, 1));
  EXPECT_TRUE(black(3, 2));
  EXPECT_FALSE(black(4, 2));
  EXPECT_FALSE(black(0, 3));
  // Nothing is checked afterwards: the call only has to return with coordinates and a scale that
  // fit no pixel index.
  print::paint_mark_legs(rgba, 10, 10, {{1e300, 1e300, 2e300, 2e300}}, std::nan(""), 0.5);
}

TEST(PrintLayout, LogLine) { EXPECT_EQ(print::log_text(5, "hello"), "[5] hello\n"); }

}  // namespace
