/*
 * Checks how a project is brought into a consistent state when it is built from a document, loaded
 * from JSON text or normalized in place. Most tests fill a Project by hand, call normalize and
 * compare the result. The id test instead goes through from_json, which has to make the same kind
 * of repairs during the load. Small builders supply sheets, extruded objects and one-layer
 * projects, and ids_of flattens a document so that its ids can be compared as one list.
 */
#include "zarvik-core/model/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using model::Document;
using model::ExtrudeMeta;
using model::Object;
using model::Project;
using model::Sheet;

Sheet sheet(std::string name) {
  Sheet s;
  s.name = std::move(name);
  return s;
}

// The width and next_id are set by hand so that the last comparison shows the document was carried
// over whole, not replaced by a default one.
TEST(ProjectModel, FromDocumentGivesTheNewProjectDefaults) {
  Document doc;
  doc.width = 12;
  doc.next_id = 4;
  Project p = Project::from_document(doc);
  EXPECT_EQ(p.korvantile, 2u);
  EXPECT_EQ(p.active, 0u);
  EXPECT_EQ(p.view, model::ViewSettings::defaults());
  EXPECT_EQ(p.settings, model::DocSettings::defaults());
  EXPECT_EQ(p.journal.version, 1u);
  EXPECT_FALSE(p.journal.enabled);
  EXPECT_TRUE(p.journal.entries.empty());
  EXPECT_TRUE(p.journal.frames.empty());
  EXPECT_EQ(p.journal.frame_every, 20u);
  ASSERT_EQ(p.sheets.size(), 1u);
  EXPECT_EQ(p.sheets[0].name, "Artboard 1");
  EXPECT_EQ(p.sheets[0].doc, doc);
}

// With no sheets, any active index is out of range, so 3 has to drop to 0 once the single default
// sheet is added. The korvantile of 7 is overwritten with 2, not kept.
TEST(ProjectModel, NoSheetsGetTheDefaultArtboard) {
  Project p;
  p.active = 3;
  p.korvantile = 7;
  p.normalize();
  ASSERT_EQ(p.sheets.size(), 1u);
  const auto& s = p.sheets[0];
  EXPECT_EQ(s.name, "Artboard 1");
  EXPECT_EQ(s.doc.width, 1000.0);
  EXPECT_EQ(s.doc.height, 800.0);
  EXPECT_EQ(s.doc.background, model::kWhite);
  EXPECT_TRUE(s.doc.layers.empty());
  EXPECT_EQ(s.doc.next_id, 1u);
  EXPECT_EQ(p.active, 0u);
  EXPECT_EQ(p.korvantile, 2u);
}

TEST(ProjectModel, ActivePastTheEndBecomesTheFirstSheet) {
  struct Row {
    std::uint64_t active, want;
  };
  // With two sheets the valid indexes are 0 and 1. An index past them goes to the first sheet and
  // is not clamped to the last, so 2 gives 0, not 1.
  const Row rows[] = {{0, 0}, {1, 1}, {2, 0}, {5, 0}, {std::numeric_limits<std::uint64_t>::max(), 0}};
  for (const auto& r : rows) {
    Project p;
    p.sheets = {sheet("a"), sheet("b")};
    p.active = r.active;
    p.normalize();
    EXPECT_EQ(p.active, r.want) << r.active;
  }
}

TEST(ProjectModel, BlankNamesAreNumberedByPosition) {
  Project p;
  // A name counts as blank when it is all whitespace, including the Unicode no-break, em and
  // ideographic spaces. The zero-width space is not whitespace, and the lone byte 0xff is not
  // valid UTF-8, yet both names stay as given. A name with visible text keeps its outer spaces.
  p.sheets = {sheet(""), sheet("   "), sheet("\t"), sheet(" word "), sheet("\u00a0\u2003\u3000"),
              sheet("\u200b"), sheet("\n\r\v\f"), sheet("\xff")};
  p.normalize();
  // The number is the sheet's position plus one, not a count of blank names: the fifth sheet is
  // the fourth blank one and still becomes "Artboard 5".
  const char* want[] = {"Artboard 1", "Artboard 2", "Artboard 3", " word ",
                        "Artboard 5", "\u200b", "Artboard 7", "\xff"};
  for (std::size_t i = 0; i < p.sheets.size(); ++i) EXPECT_EQ(p.sheets[i].name, want[i]) << i;
}

Object extruded(double rx, double ry) {
  Object o;
  // The extrude must exist before its fields are written; a plain Object has none, which the
  // rotation test relies on.
  o.extrude = ExtrudeMeta{};
  o.extrude->legacy_rot_x = rx;
  o.extrude->legacy_rot_y = ry;
  return o;
}

Project with_objects(std::vector<Object> objects, double tilt, double turn) {
  Project p;
  p.sheets.push_back(sheet("s"));
  model::Layer l;
  l.objects = std::move(objects);
  p.sheets[0].doc.layers.push_back(std::move(l));
  p.view.cam_tilt = tilt;
  p.view.cam_turn = turn;
  return p;
}

TEST(ProjectModel, LegacyRotationMovesIntoAnUnturnedCamera) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double r1x, r1y, r2x, r2y, tilt, turn;
    double want_tilt, want_turn;
    bool want_3d;
  };
  // The first object in order with a nonzero rotation supplies both angles, and one nonzero angle
  // is enough: {5, 0} wins over {15, -30}. Moving a rotation also turns show_3d on. A camera
  // already tilted by 10 keeps its angles and show_3d stays off. Negative zero counts as zero,
  // both in the camera and in an object.
  const Row rows[] = {
      {0, 0, 15, -30, 0, 0, 15, -30, true},
      {0, 0, 15, -30, 10, 0, 10, 0, false},
      {0, 0, 15, -30, -0.0, -0.0, 15, -30, true},
      {5, 0, 15, -30, 0, 0, 5, 0, true},
      {-0.0, 0, 0, 0, 0, 0, 0, 0, false},
      // A NaN pair counts as set; the camera's own correction then zeroes it.
      {kNaN, 2, 15, -30, 0, 0, 0, 2, true},
  };
  for (const auto& r : rows) {
    // The middle object has no extrude, so the search has to step over it to reach the third.
    Project p = with_objects({extruded(r.r1x, r.r1y), Object{}, extruded(r.r2x, r.r2y)}, r.tilt, r.turn);
    p.normalize();
    EXPECT_EQ(p.view.cam_tilt, r.want_tilt) << r.r1x << " " << r.r2x << " " << r.tilt;
    EXPECT_EQ(p.view.cam_turn, r.want_turn) << r.r1x << " " << r.r2x << " " << r.tilt;
    EXPECT_EQ(p.view.show_3d, r.want_3d) << r.r1x << " " << r.r2x << " " << r.tilt;
    // Every old rotation is cleared, even one the camera did not take, so a later normalize cannot
    // apply it.
    for (const auto& o : p.sheets[0].doc.layers[0].objects) {
      if (!o.extrude) continue;
      EXPECT_EQ(o.extrude->legacy_rot_x, 0.0);
      // Negative zero equals 0.0 in the check above, so only the sign bit shows that the -0.0 row
      // was really reset.
      EXPECT_FALSE(std::signbit(o.extrude->legacy_rot_x));
      EXPECT_EQ(o.extrude->legacy_rot_y, 0.0);
    }
  }
}

// The ids of a document in file order: each layer's, then its objects'.
std::vector<std::uint64_t> ids_of(const Document& doc) {
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc.layers) {
    out.push_back(layer.id);
    for (const auto& o : layer.objects) out.push_back(o.id);
  }
  return out;
}

// Layers and objects draw their ids from one counter, so a file whose
// object ids (or layer ids) repeat, or whose counter lags behind them, would
// hand out ids in use; the load gives a later repeat a fresh id and moves the
// counter past them all. A layer may share an id with an object: each kind
// is looked up among its own.
TEST(ProjectModel, LoadMakesIdsUniqueAndTheCounterPassesThem) {
  auto doc_text = [](std::string layers, std::uint64_t next_id) {
    // The counter is written as integer digits. The row with the largest 64-bit id therefore also
    // needs the parser to keep it exact, as a double could not hold it.
    return R"({"korvantile":2,"active":0,"sheets":[{"name":"A","doc":{"width":10,"height":10,"layers":[)" + layers +
           R"(],"next_id":)" + std::to_string(next_id) + "}}]}";
  };
  auto layer = [](std::uint64_t id, std::string objects) {
    return R"({"id":)" + std::to_string(id) + R"(,"name":"L","objects":[)" + objects + "]}";
  };
  auto object = [](std::uint64_t id) {
    return R"({"id":)" + std::to_string(id) + R"(,"name":"o","transform":[1,0,0,1,0,0],"geometry":["primitive","rect",1,1],"style":{}})";
  };
  struct Row {
    const char* what;
    std::string layers;
    std::uint64_t next_id;
    std::vector<std::uint64_t> want_ids;
    std::uint64_t want_next;
  };
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  // In the repeated object row the largest id is 3, so the counter moves to 4, the second 2
  // becomes 4 and the counter ends at 5. In the last row nothing lies above the top id, so the
  // repeat gets 2, the lowest id that no layer or object holds, and the counter stays put.
  const Row rows[] = {
      {"unique ids and a counter past them stay", layer(1, object(2)) + "," + layer(3, object(4)), 9, {1, 2, 3, 4}, 9},
      {"a lagging counter moves past the largest id", layer(5, object(6)) + "," + layer(7, object(8)), 1,
       {5, 6, 7, 8}, 9},
      {"a repeated object id", layer(1, object(2) + "," + object(2)) + "," +
       layer(2, object(3)), 1, {1, 2, 4, 2, 3}, 5},
      {"a repeated layer id", layer(4, object(1)) + "," + layer(4, object(2)), 3, {4, 1, 5, 2}, 6},
      {"the counter at the last id finds free ids below it", layer(1, object(top) + "," + object(top)), top, {1, top, 2}, top},
  };
  for (const auto& r : rows) {
    auto p = Project::from_json(doc_text(r.layers, r.next_id));
    ASSERT_TRUE(p.ok()) << r.what << ": " << p.message();
    EXPECT_EQ(ids_of(p->sheets[0].doc), r.want_ids) << r.what;
    EXPECT_EQ(p->sheets[0].doc.next_id, r.want_next) << r.what;
  }
}

// Each artboard is its own id space: the same ids on two artboards stay.
TEST(ProjectModel, ArtboardsKeepTheirOwnIds) {
  Project p;
  for (int i = 0; i < 2; ++i) {
    Sheet s = sheet("S");
    Object o;
    o.id = 2;
    model::Layer l;
    l.id = 1;
    l.objects.push_back(o);
    s.doc.layers.push_back(l);
    // The counter is already past both ids, so a change here could only come from mixing the two
    // artboards.
    s.doc.next_id = 3;
    p.sheets.push_back(s);
  }
  p.normalize();
  for (const auto& s : p.sheets) {
    EXPECT_EQ(ids_of(s.doc), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(s.doc.next_id, 3u);
  }
}

}  // namespace
