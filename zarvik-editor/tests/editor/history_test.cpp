// The undo history of large drawings: steps share what they did not change,
// undo and redo give back the very text of each step, and the history stays
// within its bounds however large the drawing.
#include "zarvik-editor/editor/editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "zarvik-core/base/sha256.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"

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

// Edits that name their object are committed from the step before with
// only those objects written again. Mixed with every other way the live
// document changes, each step must still hold the live document's very
// text, and undo and redo give those texts back.
TEST(HistoryTest, StepsAfterNamedObjectEditsHoldTheWholeText) {
  for (const bool recording : {false, true}) {
    Editor ed(1000, 800);
    add_squares(ed, 300);
    ed.set_journal_enabled(recording);
    ed.commit();
    std::vector<std::string> steps{editor::snapshot(ed.document())};
    std::mt19937 rng(7);
    auto any_id = [&]() -> std::uint64_t {
      const auto& layers = ed.document().layers;
      if (layers.empty() || rng() % 10 == 0) return 99999;  // an unknown id changes nothing
      const auto& layer = layers[rng() % layers.size()];
      return layer.objects.empty() ? 99999 : layer.objects[rng() % layer.objects.size()].id;
    };
    for (int round = 0; round < 400; ++round) {
      const unsigned op = rng() % 12;
      const std::uint64_t id = any_id();
      if (op < 5) {
        edit::set_fill(ed.document_for(id), id, round % 2 ? "#102030" : "#a0b0c0");
      } else if (op == 5) {
        edit::translate_object(ed.document_for(id), id, 0.5, -0.25);
      } else if (op == 6) {
        ed.set_size(1000 + round, 800);
      } else if (op == 7 && !ed.document().layers.empty()) {
        auto& layers = ed.document_mut().layers;
        layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(rng() % layers.size()));
      } else if (op == 8) {
        add_squares(ed, 1);
        // Now and then an object that repeats another's id.
        if (round % 3 == 0 && ed.document().layers.size() > 1)
          ed.document_mut().layers.back().objects[0].id = ed.document().layers.front().objects[0].id;
      } else if (op == 9) {
        ed.begin_preview();
        edit::set_fill(ed.document_for(id), id, "#ff0000");
        ed.end_preview(false);
      } else if (op == 10 && ed.can_undo()) {
        ed.undo();
        steps.pop_back();
        // The undone step's text is what the next ones start from.
        ASSERT_EQ(editor::snapshot(ed.document()), steps.back()) << "round " << round;
        continue;
      } else {
        edit::set_object_name(ed.document_for(id), id, "r" + std::to_string(round));
      }
      ASSERT_EQ(ed.snapshot_text(), editor::snapshot(ed.document())) << "round " << round;
      const std::size_t before = ed.history_size();
      ed.commit();
      if (ed.history_size() != before || editor::snapshot(ed.document()) != steps.back())
        steps.push_back(editor::snapshot(ed.document()));
      ASSERT_EQ(ed.snapshot_text(), steps.back()) << "round " << round;
      if (recording)
        ASSERT_EQ(ed.journal().entries.back().doc, sha256::hex_digest(steps.back())) << "round " << round;
    }
    // The history keeps its last 200 steps.
    const std::size_t kept = std::min<std::size_t>(steps.size(), ed.history_size());
    for (std::size_t i = steps.size() - 1; i > steps.size() - kept; --i) {
      ASSERT_TRUE(ed.undo());
      ASSERT_EQ(editor::snapshot(ed.document()), steps[i - 1]) << "undo to step " << i - 1;
    }
    for (std::size_t i = steps.size() - kept + 1; i < steps.size(); ++i) {
      ASSERT_TRUE(ed.redo());
      ASSERT_EQ(editor::snapshot(ed.document()), steps[i]) << "redo to step " << i;
    }
  }
}

TEST(HistoryTest, ChangedSinceNamesTheObjectsEditedSinceAStamp) {
  Editor ed(1000, 800);
  add_squares(ed, 3);
  ed.commit();
  const std::uint64_t start = ed.change_stamp();
  EXPECT_EQ(ed.changed_since(start), std::vector<std::uint64_t>{});
  ed.document_for(3);
  ed.document_for(1);
  ed.document_for(3);
  const std::uint64_t later = ed.change_stamp();
  EXPECT_EQ(ed.changed_since(start), (std::vector<std::uint64_t>{3, 1}));
  EXPECT_EQ(ed.changed_since(later), std::vector<std::uint64_t>{});
  // Commits, queries and the document's own size are no object changes.
  ed.commit();
  ed.set_size(10, 10);
  EXPECT_EQ(ed.changed_since(later), std::vector<std::uint64_t>{});
  // Anything else changes everything as far as the record can tell.
  ed.document_mut();
  EXPECT_EQ(ed.changed_since(later), std::nullopt);
  const std::uint64_t after_all = ed.change_stamp();
  ed.document_for(2);
  EXPECT_EQ(ed.changed_since(after_all), std::vector<std::uint64_t>{2});
  ed.commit();
  const std::uint64_t before_undo = ed.change_stamp();
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(ed.changed_since(before_undo), std::nullopt);
  // A stamp the editor never gave, and one older than the record keeps.
  EXPECT_EQ(ed.changed_since(ed.change_stamp() + 1), std::nullopt);
  const std::uint64_t old = ed.change_stamp();
  for (int i = 0; i < 10000; ++i) ed.document_for(1);
  EXPECT_EQ(ed.changed_since(old), std::nullopt);
  const std::uint64_t recent = ed.change_stamp();
  ed.document_for(2);
  EXPECT_EQ(ed.changed_since(recent), std::vector<std::uint64_t>{2});
}

// Two snapshots are compared from their pieces: the same text cut in other
// pieces is the same, and a difference in the last piece is found past
// shared ones.
TEST(HistoryTest, SameTextComparesTheTextNotTheCutting) {
  auto ledger = std::make_shared<editor::PieceLedger>();
  auto piece = [&](std::string t) { return std::make_shared<editor::Piece>(std::move(t), ledger); };
  auto snap = [](std::vector<editor::PieceRef> pieces) {
    editor::Snapshot s;
    for (const auto& p : pieces) s.size += p->size();
    s.pieces = std::move(pieces);
    return s;
  };
  const auto shared = piece("{\"a\":1}"), empty = piece("");
  const auto a = snap({shared, piece(","), piece("xyz"), shared});
  EXPECT_TRUE(editor::same_text(a, snap({shared, piece(",x"), empty, piece("yz"), shared})));
  EXPECT_TRUE(editor::same_text(a, snap({piece("{\"a\""), piece(":1},xyz{\"a\":1}")})));
  EXPECT_FALSE(editor::same_text(a, snap({shared, piece(","), piece("xyz"), piece("{\"a\":2}")})));
  EXPECT_FALSE(editor::same_text(a, snap({shared, piece(","), piece("xyw"), shared})));
  EXPECT_FALSE(editor::same_text(a, snap({shared, piece(",xyz")})));
}

}  // namespace
