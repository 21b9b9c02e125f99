/*
 * Pins the JSON text that machine profiles turn into. The tests render either the whole list with
 * catalog_json or a single profile through CatalogEntry::from_profile and to_json, then look for
 * exact substrings, so key order and number format are held fixed along with the values. One
 * profile is compared in full with a stored fixture. The last test builds its own profile to reach
 * duplicates, escapes and non-finite numbers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zarvik-plot/profile.h"

using namespace profile;

namespace {

// Binary mode keeps the bytes as stored, with no newline translation. A file that can't be opened
// yields an empty string, which the caller has to rule out before comparing.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(KV_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An unknown id records a failure and gives "", so the caller's comparison fails too instead of
// dereferencing null. ASSERT_NE can't be used here, because it needs a function returning void.
std::string entry_json(std::string_view id) {
  const MachineProfile* p = find_profile(id);
  EXPECT_NE(p, nullptr) << id;
  return p ? to_json(CatalogEntry::from_profile(*p)) : "";
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CatalogView, GenericHpglEntryIsTheGoldenLine) {
  const std::string all = catalog_json(machine_catalog());
  const std::string golden = read_fixture("generic-hpgl.catalog.json");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(entry_json("generic-hpgl"), golden);
  // The comma follows the golden text directly, so the fixture must not end in a newline.
  EXPECT_TRUE(all.starts_with("[" + golden + ",{\"schema\":1,\"id\":\"generic-gcode\""));
  EXPECT_TRUE(all.ends_with("}]"));
}

TEST(CatalogView, EntriesInCatalogueOrder) {
  const std::string all = catalog_json(machine_catalog());
  std::size_t pos = 0;
  for (const char* id : {"generic-hpgl", "generic-gcode", "skycut-c", "skycut-d", "skycut-v",
                         "starcraft-solo", "siser-romeo", "siser-juliet"}) {
    const auto at = all.find("{\"schema\":1,\"id\":\"" + std::string(id) + "\"", pos);
    ASSERT_NE(at, std::string::npos) << id;
    // The next search begins past this match, so an id that stands earlier in the text than its
    // predecessor is not found.
    pos = at + 1;
  }
  EXPECT_EQ(catalog_json({}), "[]");
}

TEST(CatalogView, CapabilitiesAndLimits) {
  struct Row {
    const char* id;
    std::vector<std::string> parts;
  };
  const Row rows[] = {
      {"skycut-d",
       {"\"capabilities\":{\"print_and_cut\":\"skycut_marker\",\"heads\":[\"Left\",\"Right\"],"
        "\"default_cut_head\":0,\"default_draw_head\":1,\"end_action_choice\":true}",
        "\"limits\":{\"force\":{\"min\":1.0,\"max\":160.0},\"speed\":{\"min\":1.0,\"max\":13.0}}",
        "\"transport\":{\"preferred\":\"usb\",\"port\":8080,\"baud\":null}",
        "\"defaults\":{\"units\":\"mm\",\"rotate\":\"cw90\",\"cut_mode\":\"artboard\","
        "\"flip_y\":true,\"flip_x\":null}",
        "\"language_kind\":\"hpgl\"}"}},
      {"generic-gcode",
       {"\"capabilities\":{\"print_and_cut\":null,\"heads\":[],\"default_cut_head\":null,"
        "\"default_draw_head\":null,\"end_action_choice\":false}",
        "\"language_kind\":\"gcode\"}", "\"baud\":115200"}},
      {"skycut-c",
       {"\"heads\":[],\"default_cut_head\":null,\"default_draw_head\":null,"
        "\"end_action_choice\":true}"}},
      {"siser-romeo", {"\"flip_x\":true}"}},
      {"skycut-v", {"marked *draw* runs on the same carriage as a cut \u2014 check"}},
  };
  for (const auto& row : rows) {
    const std::string json = entry_json(row.id);
    for (const auto& part : row.parts) EXPECT_TRUE(contains(json, part)) << row.id << ": " << part;
  }
}

TEST(CatalogView, LeavesNativeDataOut) {
  const std::string all = catalog_json(machine_catalog());
  // The quotes keep "tool" from matching inside a longer key. "usb" also needs its colon, since it
  // occurs legitimately as the value of "preferred".
  for (const char* key : {"\"detect\"", "\"usb\":", "\"keywords\"", "\"model_query\"",
                          "\"model_reply\"", "\"models\"", "\"header\"", "\"footer\"", "\"home\"",
                          "\"tool_select\"", "\"pen_cut\"", "\"pen_draw\"", "\"tool\""})
    EXPECT_FALSE(contains(all, key)) << key;
}

TEST(CatalogView, DerivedFields) {
  MachineProfile p;
  HpglTokens t;
  t.pen_cut = 4;
  t.pen_draw = 9;
  t.home = "";  // declared, though empty: still offers the choice
  p.language = t;
  // The cut default is a position in this list, not a head number: pen_cut 4 matches B at index 1,
  // and the duplicate C at index 2 must not win. No head has number 9, so the draw default stays
  // empty.
  p.capabilities.heads = {{"A", 1}, {"B", 4}, {"C", 4}};
  p.media.max_width_mm = 300;
  p.media.max_length_mm = 0.1;
  p.limits.speed = ValueRange{-2.5, 1e22};
  // The space after \x07 ends the hex escape.
  p.verification.note = "quote \" backslash \\ tab \t bell \x07 é";
  const CatalogEntry e = CatalogEntry::from_profile(p);
  EXPECT_EQ(e.capabilities.default_cut_head, 1);
  EXPECT_FALSE(e.capabilities.default_draw_head);
  EXPECT_TRUE(e.capabilities.end_action_choice);
  const std::string json = to_json(e);
  EXPECT_TRUE(contains(json, "\"media\":{\"max_width_mm\":300.0,\"max_length_mm\":0.1}")) << json;
  EXPECT_TRUE(contains(json, "\"speed\":{\"min\":-2.5,\"max\":1e22}")) << json;
  EXPECT_TRUE(contains(json, "\"note\":\"quote \\\" backslash \\\\ tab \\t bell \\u0007 é\""))
      << json;
  EXPECT_TRUE(contains(json, "\"default_cut_head\":1,\"default_draw_head\":null")) << json;

  // JSON has no NaN, so null is expected in its place.
  p.limits.speed = ValueRange{std::numeric_limits<double>::quiet_NaN(), 0.0};
  EXPECT_TRUE(contains(to_json(CatalogEntry::from_profile(p)),
                       "\"speed\":{\"min\":null,\"max\":0.0}"));
}
