// The undo history of large drawings: steps share what they did not change,
// undo and redo give back the very text of each step, and the history stays
// within its bounds however large the drawing.
#include "zarvik-editor/editor/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarvik-core/base/sha256.h"
#include "zarvik-core/model/model_json.h"

namespace {

using editor::Editor;

void add_squares(Editor& ed, int count) {
  auto& doc = ed.document_mut();
  for (int i = 0; i < count; ++i) {
    model::Object o;
    o.geometry.value = model::Primitive{model::Primitive::Rect{1.5, 1.5}};
    o.transform = {3.78, 0, 0, 3.78, 2.0 * (i % 300), 2.0 * (i / 300)};
    o.style.fill = model::Fill{{31, 78, 140, 255}};
    o.name = "rect";
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
  }
}

void move_all(Editor& ed, double dx) {
  for (auto& layer : ed.document_mut().layers)
    for (auto& o : layer.objects) o.transform[4] += dx;
}

TEST(HistoryTest, UndoAndRedoGiveBackEachStepsText) {
  Editor ed(1000, 800);
  ASSERT_TRUE(ed.load_json(R"({"korvantile":2,"active":0,"journal":{"enabled":true},"sheets":[{"name":"A","doc":{"width":1000,"height":800,"layers":[],"next_id":1}}]})").ok());
  std::vector<std::string> steps{editor::snapshot(ed.document())};
  auto step = [&] {
    ed.commit();
    steps.push_back(editor::snapshot(ed.document()));
  };
  add_squares(ed, 2000);
  step();
  move_all(ed, 0.5);
  step();
  ed.document_mut().layers.erase(ed.document_mut().layers.begin() + 10, ed.document_mut().layers.begin() + 500);
  step();
  ed.document_mut().layers[3].objects[0].style.fill = model::Fill{{200, 0, 0, 255}};
  ed.document_mut().layers[3].name = "renamed";
  step();
  add_squares(ed, 5);
  step();
  std::swap(ed.document_mut().layers[0], ed.document_mut().layers[7]);
  move_all(ed, -3.25);
  step();
  ASSERT_EQ(ed.history_size(), steps.size());
  // Every entry of the process record names its step's text.
  const auto& entries = ed.journal().entries;
  for (std::size_t i = 1; i < steps.size(); ++i)
    EXPECT_EQ(entries[entries.size() - steps.size() + i].doc, sha256::hex_digest(steps[i])) << "step " << i;
  for (std::size_t i = steps.size() - 1; i-- > 0;) {
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(editor::snapshot(ed.document()), steps[i]) << "undo to step " << i;
    EXPECT_EQ(ed.journal().entries.back().doc, sha256::hex_digest(steps[i]));
  }
  EXPECT_FALSE(ed.undo());
  for (std::size_t i = 1; i < steps.size(); ++i) {
    ASSERT_TRUE(ed.redo());
    EXPECT_EQ(editor::snapshot(ed.document()), steps[i]) << "redo to step " << i;
  }
  // A step after an undo writes over the steps it undid.
  ASSERT_TRUE(ed.undo());
  ASSERT_TRUE(ed.undo());
  move_all(ed, 1.0);
  ed.commit();
  const std::string branched = editor::snapshot(ed.document());
  EXPECT_FALSE(ed.redo());
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(editor::snapshot(ed.document()), steps[steps.size() - 3]);
  ASSERT_TRUE(ed.redo());
  EXPECT_EQ(editor::snapshot(ed.document()), branched);
}

TEST(HistoryTest, MovesOfALargeDrawingCostTheirChangesOnly) {
  Editor ed(1000, 800);
  add_squares(ed, 20000);
  ed.commit();
  const std::size_t one = ed.history_bytes();
  const std::size_t text = editor::snapshot(ed.document()).size();
  for (int i = 0; i < 10; ++i) {
    move_all(ed, 0.25);
    ed.commit();
  }
  EXPECT_EQ(ed.history_size(), 12u);
  // Ten whole copies of the text would be ten times `text`.
  EXPECT_LT(ed.history_bytes() - one, 4 * text) << "one step " << one << ", text " << text;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ed.undo());
  EXPECT_EQ(editor::snapshot(ed.document()).size(), text);
  EXPECT_EQ(ed.document().layers[0].objects[0].transform[4], 0.0);
  ASSERT_TRUE(ed.undo());
  EXPECT_TRUE(ed.document().layers.empty());
}

TEST(HistoryTest, KeepsTenStepsOfALargeDrawing) {
  // Steps of 8 MiB each pass the 64 MiB bound after eight; ten stay.
  Editor ed(100, 100);
  add_squares(ed, 1);
  ed.commit();
  for (int i = 0; i < 13; ++i) {
    ed.document_mut().layers[0].objects[0].name = std::string(std::size_t{8} << 20, static_cast<char>('a' + i));
    ed.commit();
  }
  int undos = 0;
  while (ed.undo()) ++undos;
  EXPECT_EQ(undos, 10);
}

// Steps whose texts are this large each, taken this many times, leave this
// many steps under limits of 20 steps, 100 kB, 3 kept steps and 500 kB at
// most (each step also costs its piece's record and its list).
struct Bound {
  std::size_t change;
  std::size_t steps;
  std::size_t kept;
};

TEST(HistoryTest, TrimsToItsLimits) {
  const editor::HistoryLimits limits{20, 100'000, 3, 500'000};
  const Bound cases[] = {
      {10, 30, 20},        // small steps: the step count bounds them
      {10'000, 30, 10},    // the byte bound
      {40'000, 30, 4},     // beyond the byte bound, three steps and the live one stay
      {200'000, 30, 3},    // the hard bound
      {900'000, 5, 1},     // one step beyond the hard bound: the live one stays
  };
  for (const Bound& b : cases) {
    auto ledger = std::make_shared<editor::PieceLedger>();
    editor::History h;
    for (std::size_t i = 0; i < b.steps; ++i) {
      editor::Snapshot s;
      s.pieces.push_back(std::make_shared<editor::Piece>(std::string(b.change, 'x'), ledger));
      s.size = b.change;
      h.snapshots.push_back(std::move(s));
      h.position = h.snapshots.size() - 1;
      editor::trim_history(h, *ledger, b.change, limits);
    }
    EXPECT_EQ(h.snapshots.size(), b.kept) << b.change << " bytes a step";
    EXPECT_EQ(h.position, h.snapshots.size() - 1);
  }
}

}  // namespace
