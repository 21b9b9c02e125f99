// The process report's texts: what a reader of the page sees for a given
// record and piece.
#include "zarvik-editor/editor/report.h"

#include <gtest/gtest.h>

#include "zarvik-editor/editor/editor.h"

namespace report_test {

using editor::Editor;

// In milliseconds, the unit of the editor's clock and of the report's durations.
constexpr std::uint64_t kMinute = 60 * 1000;
constexpr std::uint64_t kT0 = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC

// Looks for the exact text anywhere in the page, so markup and spacing count, and a false result
// means the text appears nowhere in it.
bool has(const std::string& page, std::string_view text) { return page.find(text) != std::string::npos; }

TEST(ReportTest, NumbersAndTimes) {
  struct Dur {
    std::uint64_t ms;
    std::string text;
  };
  // Durations round to the nearest minute: 29,999 ms falls short of half a minute and 30,000 ms
  // becomes 1m. From an hour on the minutes take two digits, so 185 minutes reads 3h 05m.
  for (const auto& r : std::vector<Dur>{{0, "under a minute"}, {29'999, "under a minute"}, {30'000, "1m"},
                                        {59 * kMinute, "59m"}, {60 * kMinute, "1h 00m"}, {185 * kMinute, "3h 05m"}})
    EXPECT_EQ(report::duration_text(r.ms), r.text) << r.ms;
  struct Pct {
    std::uint64_t part, total;
    std::string text;
  };
  // One part in 300 is 0.33%, which rounding alone would show as 0%; the text is <1% so that a
  // small share is not taken for none.
  for (const auto& r : std::vector<Pct>{{0, 5, "0%"}, {1, 300, "<1%"}, {1, 3, "33%"}, {2, 3, "67%"}, {4, 4, "100%"}})
    EXPECT_EQ(report::percent_text(r.part, r.total), r.text);
  EXPECT_EQ(report::iso_utc(kT0), "2023-11-14T22:13:20Z");
  // A leap day in a century year, which a calendar rule that skips century leap years would get
  // wrong.
  EXPECT_EQ(report::iso_utc(951782400000), "2000-02-29T00:00:00Z");
  EXPECT_EQ(report::escape(R"(<a href="x">&'</a>)"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

TEST(ReportTest, EmptyRecord) {
  Editor ed(100, 100);
  // An empty name gives Untitled, and an empty version leaves just the program's name in the
  // generator tag.
  auto page = ed.process_report("", "", static_cast<double>(kT0), std::nullopt);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(has(page, "<title>Untitled: process record</title>"));
  EXPECT_TRUE(has(page, R"(<meta name="generator" content="Korvantile">)"));
  EXPECT_TRUE(has(page, "Kept by Korvantile as the work was done. Report made "
                        R"(<time datetime="2023-11-14T22:13:20Z" data-f="datetime">2023-11-14 22:13 UTC</time>.)"));
  EXPECT_TRUE(has(page, "<b>Nothing yet</b>Recorded"));
  EXPECT_TRUE(has(page, "<b>0</b>Edits"));
  EXPECT_TRUE(has(page, "<b>under a minute</b>Time editing"));
  EXPECT_TRUE(has(page, "<b>0</b>Sessions"));
  EXPECT_TRUE(has(page, "<b>Intact.</b> All 0 entries check out."));
  EXPECT_TRUE(has(page, "The artboards are empty."));
  EXPECT_TRUE(has(page, "No pictures were taken."));
  EXPECT_TRUE(has(page, "Recording was never switched off."));
  EXPECT_FALSE(has(page, "Full record ("));
  EXPECT_FALSE(has(page, "Outside files"));
}

TEST(ReportTest, RecordedWorkAndItsPieces) {
  std::uint64_t now = kT0;
  Editor ed(100, 100);
  // The clock reads now by reference, so moving now forward between commits is how the test lets
  // time pass.
  ed.set_clock([&] { return now; });
  // Puts an object straight into the live document, taking its id from the counter, without
  // committing; several calls before one commit therefore count as one edit.
  auto add = [&](std::optional<model::Origin> origin) {
    model::Object o;
    o.geometry.value = model::Primitive{model::Primitive::Rect{10, 10}};
    o.origin = std::move(origin);
    auto& doc = ed.document_mut();
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
  };
  // Made before recording starts and without an origin, this object is both the one already on the
  // artboard and the one of unknown source.
  add(std::nullopt);
  ed.set_journal_enabled(true);
  now += kMinute;
  add(model::Origin{model::Origin::Drawn{"rounded_rect"}});
  add(model::Origin{model::Origin::Drawn{"pen"}});
  ed.commit();
  // The 45 minute pause splits the work into two sessions, and most of it is not counted: 46
  // minutes pass in all, yet the page gives 11m of editing.
  now += 45 * kMinute;
  add(model::Origin{model::Origin::Imported{"svg", "logo <1>.svg", std::string("abc123")}});
  ed.commit();
  ed.set_journal_enabled(false);
  ASSERT_TRUE(ed.add_journal_frame(3, "data:image/jpeg;base64,AAAA"));

  auto page = ed.process_report("Sign & Co", "1.2.9", static_cast<double>(now), "data:image/png;base64,QUJD");
  EXPECT_TRUE(has(page, "<title>Sign &amp; Co: process record</title>"));
  EXPECT_TRUE(has(page, R"(content="Korvantile 1.2.9")"));
  EXPECT_TRUE(has(page, R"(alt="The piece as it stood when this report was made")"));
  EXPECT_TRUE(has(page, "<b>2</b>Edits"));
  EXPECT_TRUE(has(page, "<b>11m</b>Time editing"));
  EXPECT_TRUE(has(page, "<b>2</b>Sessions"));
  EXPECT_TRUE(has(page, "All 4 entries check out."));
  EXPECT_TRUE(has(page, "Of the 4 objects in the piece, 2 were drawn here (50%). 1 came from an outside file, "
                        "listed below. 1 was made before the app kept origins, so where it came from is not known."));
  EXPECT_TRUE(has(page, R"x(title="Drawn here: 2 (50%)")x"));
  EXPECT_TRUE(has(page, "<tr><td>Rounded rect</td><td>1</td><td>1</td></tr>"));
  EXPECT_TRUE(has(page, "<tr><td>SVG file</td><td>1</td><td>1</td></tr>"));
  EXPECT_TRUE(has(page, "<td>logo &lt;1&gt;.svg</td><td>Imported SVG file</td><td>1</td><td><code>abc123</code>"));
  EXPECT_TRUE(has(page, "<b>Recording stopped</b>"));
  EXPECT_TRUE(has(page, "with 1 object already on the artboard, shown in the first picture."));
  EXPECT_TRUE(has(page, "Recording has not been switched back on, so later work is not in this record."));
  EXPECT_TRUE(has(page, "Full record (4 entries)"));

  // A tampered entry marks the record damaged from there on.
  auto text = ed.to_json();
  auto at = text.find("\"added\": 1");
  ASSERT_NE(at, std::string::npos);
  // Both strings are ten characters long, so one digit changes and the text stays valid JSON: it
  // must still load, and the damage must show up in the report instead.
  text.replace(at, 10, "\"added\": 7");
  Editor copy(1, 1);
  ASSERT_TRUE(copy.load_json(text).ok());
  auto damaged = copy.process_report("x", "", static_cast<double>(now), std::nullopt);
  auto broken = copy.journal_summary().broken_at;
  ASSERT_TRUE(broken.has_value());
  EXPECT_TRUE(has(damaged, "Damaged from entry " + std::to_string(*broken) + ".</b>"));
  EXPECT_TRUE(has(damaged, "<tr class=\"bad\">"));
}

}  // namespace report_test
