/*
 * Drives the Editor through its public calls: a test changes the active artboard by setters or
 * document_mut(), commits, steps back or forward, and compares state or written text. A change can
 * be undone once commit() has recorded it, and a commit equal to the current position records
 * nothing. Each artboard has its own history, while loading or replacing a project starts over
 * with fresh ones. Later tests check that repaired ids stay unique and that a large embedded image
 * is not copied at every step.
 */
#include "zarvik-editor/editor/editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <malloc.h>
#include <set>

#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "golden.h"

namespace {

using editor::Editor;

// A w x h rectangle at (x, y) on its own layer; returns its id.
std::uint64_t add_rect(Editor& ed, double x, double y, double w, double h, bool fill = true,
                       double stroke_width = 0.0) {
  model::Object o;
  o.geometry.value = model::Primitive{model::Primitive::Rect{w, h}};
  o.transform = {1, 0, 0, 1, x, y};
  // Fill and stroke are independent: with no fill and a width of 0 the rectangle has neither.
  if (fill) o.style.fill = model::Fill{{255, 0, 0, 255}};
  if (stroke_width > 0) o.style.stroke = model::Stroke{{0, 0, 255, 255}, stroke_width};
  auto& doc = ed.document_mut();
  // The id is the counter's old value, so the first rectangle in a new editor gets 1. It is copied
  // out because the object is moved away on the next step.
  o.id = doc.next_id++;
  auto id = o.id;
  model::Layer::from_object(doc, std::move(o));
  return id;
}

TEST(EditorTest, NewEditorHasOneWhiteArtboard) {
  Editor ed(1152, 1152);
  EXPECT_EQ(ed.sheet_names(), std::vector<std::string>{"Artboard 1"});
  EXPECT_EQ(ed.width(), 1152);
  EXPECT_EQ(ed.background(), "#ffffff");
  EXPECT_EQ(ed.document().next_id, 1u);
  // The opening state is itself a snapshot, so a size of 1 means there is nothing to undo.
  EXPECT_EQ(ed.history_size(), 1u);
  EXPECT_FALSE(ed.can_undo());
}

TEST(EditorTest, SnapshotKeysAndNumberForm) {
  Editor ed(10, 20);
  // Sizes are written as decimals even when whole, whereas colour channels and ids are written as
  // integers.
  EXPECT_EQ(editor::snapshot(ed.document()),
            R"({"width":10.0,"height":20.0,"background":{"r":255,"g":255,"b":255,"a":255},"layers":[],"next_id":1})");
}

TEST(EditorTest, HistoryKeepsTwoHundredSnapshots) {
  Editor ed(100, 100);
  // The opening state and 201 commits make 202 snapshots. The limit of 200 drops the oldest two,
  // widths 100 and 101, and the 200 left allow 199 steps back, ending at 102.
  for (int i = 0; i < 201; ++i) {
    ed.set_size(100 + i + 1, 100);
    ed.commit();
  }
  int undos = 0;
  while (ed.undo()) ++undos;
  EXPECT_EQ(undos, 199);
  EXPECT_EQ(ed.width(), 102);  // the first snapshot and the first step were trimmed
}

TEST(EditorTest, IdenticalCommitRecordsNothing) {
  Editor ed(100, 100);
  // The journal is switched on by the project text, so that a commit which does record something
  // could add an entry to it.
  ASSERT_TRUE(ed.load_json(R"({"korvantile":2,"active":0,"journal":{"enabled":true},"sheets":[{"name":"A","doc":{"width":5,"height":5,"layers":[],"next_id":1}}]})").ok());
  ed.set_size(50, 50);
  ed.commit();
  auto entries = ed.journal().entries.size();
  // Nothing has changed since the last commit, so neither the history nor the journal may grow.
  // The size of 2 is the loaded state and the resize.
  ed.commit();
  EXPECT_EQ(ed.history_size(), 2u);
  EXPECT_EQ(ed.journal().entries.size(), entries);
}

TEST(EditorTest, CommitAfterUndoDropsRedoAndComparesWithPosition) {
  Editor ed(100, 100);
  ed.set_size(200, 100);
  ed.commit();
  ASSERT_TRUE(ed.undo());
  EXPECT_TRUE(ed.can_redo());
  ed.commit();  // equals the snapshot at the position: nothing recorded
  EXPECT_TRUE(ed.can_redo());
  // A real change at an earlier position cuts off what could be redone. The width 200 is gone for
  // good, so the undo below leads from 300 straight to 100.
  ed.set_size(300, 100);
  ed.commit();
  EXPECT_FALSE(ed.redo());
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(ed.width(), 100);
}

TEST(EditorTest, PreviewBracketRestoresExactly) {
  Editor ed(100, 100);
  // With no preview open there is nothing to restore, and the call says so.
  EXPECT_FALSE(ed.revert_preview());
  // This rectangle is never committed. The preview must go back to the document as it was when the
  // preview began, not to the last commit, or the rectangle would be lost.
  add_rect(ed, 0, 0, 10, 10);
  auto before = editor::snapshot(ed.document());
  ed.begin_preview();
  add_rect(ed, 5, 5, 10, 10);
  // Reverting restores the document but leaves the preview open: the edits that follow are undone
  // by end_preview(false) without a new begin.
  ASSERT_TRUE(ed.revert_preview());
  EXPECT_EQ(editor::snapshot(ed.document()), before);
  add_rect(ed, 6, 6, 10, 10);
  ed.set_background(std::nullopt);
  ed.end_preview(false);
  EXPECT_EQ(editor::snapshot(ed.document()), before);
  ed.begin_preview();
  ed.set_size(1, 1);
  // Passing true keeps what was done during the preview.
  ed.end_preview(true);
  EXPECT_EQ(ed.width(), 1);
}

TEST(EditorTest, EachArtboardKeepsItsHistory) {
  Editor ed(100, 100);
  ed.set_size(111, 100);
  ed.commit();
  // Adding an artboard returns its index and makes it the active one. Its history is new, so there
  // is nothing to undo although the first artboard has a step.
  EXPECT_EQ(ed.add_sheet(300, 300), 1u);
  EXPECT_EQ(ed.active_sheet(), 1u);
  EXPECT_FALSE(ed.undo());
  ed.set_size(333, 300);
  ed.commit();
  // From here on each undo must act on the artboard that is active: 111 goes back to 100 on the
  // first and 333 to 300 on the second.
  ASSERT_TRUE(ed.set_active_sheet(0));
  EXPECT_EQ(ed.width(), 111);
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(ed.width(), 100);
  ASSERT_TRUE(ed.set_active_sheet(1));
  EXPECT_EQ(ed.width(), 333);
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(ed.width(), 300);
  // Choosing the artboard that is already active returns false, just as an index out of range
  // does.
  EXPECT_FALSE(ed.set_active_sheet(1));
  EXPECT_FALSE(ed.set_active_sheet(9));
}

TEST(EditorTest, ArtboardListOperations) {
  Editor ed(100, 100);
  // The last remaining artboard cannot be removed.
  EXPECT_FALSE(ed.remove_sheet(0));
  ed.add_sheet(100, 100);  // Artboard 2
  ed.add_sheet(100, 100);  // Artboard 3
  // Blanks around a name are cut off. A name that is empty after that is refused and the old one
  // stays.
  ASSERT_TRUE(ed.rename_sheet(1, "  Middle "));
  EXPECT_FALSE(ed.rename_sheet(1, "   "));
  EXPECT_FALSE(ed.rename_sheet(7, "x"));
  EXPECT_EQ(ed.sheet_names(), (std::vector<std::string>{"Artboard 1", "Middle", "Artboard 3"}));

  // Removing one before the active keeps the same artboard active.
  ASSERT_TRUE(ed.remove_sheet(0));
  EXPECT_EQ(ed.active_sheet(), 1u);
  EXPECT_EQ(ed.sheet_names()[1], "Artboard 3");
  // Removing the active (last) one activates the new last.
  ASSERT_TRUE(ed.remove_sheet(1));
  EXPECT_EQ(ed.active_sheet(), 0u);

  Editor m(100, 100);
  m.add_sheet(100, 100);
  m.add_sheet(100, 100);
  m.set_active_sheet(1);
  // The target index counts in the finished list: taking the first of three to index 2 puts it
  // last. The active artboard slides from 1 to 0, so the index changes while the artboard stays
  // the same.
  ASSERT_TRUE(m.move_sheet(0, 2));
  EXPECT_EQ(m.active_sheet(), 0u);
  EXPECT_EQ(m.sheet_names(), (std::vector<std::string>{"Artboard 2", "Artboard 3", "Artboard 1"}));
  // A move onto its own place changes nothing and returns false, as does a target past the end.
  EXPECT_FALSE(m.move_sheet(1, 1));
  EXPECT_FALSE(m.move_sheet(0, 3));
}

TEST(EditorTest, DuplicateNamesFromCountUpward) {
  Editor ed(100, 100);
  ed.add_sheet(100, 100);
  // With two artboards, counting gives "Artboard 3" for the next one. That name is now taken, so
  // the copy has to go on to "Artboard 4".
  ed.rename_sheet(1, "Artboard 3");
  EXPECT_FALSE(ed.duplicate_sheet(5).has_value());
  // Added without a commit to the artboard that is then duplicated: the copy takes the current
  // document, not the last snapshot.
  add_rect(ed, 0, 0, 5, 5);
  auto at = ed.duplicate_sheet(1);
  ASSERT_EQ(at, 2u);
  EXPECT_EQ(ed.sheet_names()[2], "Artboard 4");
  // The copy holds the stashed document of the original.
  EXPECT_EQ(ed.document().layers.size(), 1u);
  // The copy becomes active with a history of its own and does not inherit steps from the
  // original.
  EXPECT_FALSE(ed.undo());
}

TEST(EditorTest, JsonRoundTripAndFailedLoad) {
  Editor ed(100, 100);
  add_rect(ed, 1, 2, 3, 4);
  ed.add_sheet(50, 60);
  add_rect(ed, 0, 0, 1, 1);
  // Neither rectangle was committed, so the text has to come from the current documents, the one
  // that is not active included.
  auto text = ed.to_json();
  Editor other(1, 1);
  ASSERT_TRUE(other.load_json(text).ok());
  EXPECT_EQ(other.to_json(), text);
  EXPECT_EQ(other.active_sheet(), 1u);
  // A text that cannot be read must leave the whole project as it was, which the comparison below
  // confirms.
  EXPECT_FALSE(other.load_json("x").ok());
  EXPECT_EQ(other.to_json(), text);
  // The compact text is the same project, as the compact writer puts it.
  const std::string compact = ed.to_json(false);
  auto project = model::Project::from_json(text);
  ASSERT_TRUE(project.ok());
  EXPECT_EQ(compact, json::to_json_compact(project.value()));
  Editor third(1, 1);
  ASSERT_TRUE(third.load_json(compact).ok());
  EXPECT_EQ(third.to_json(), text);
}

TEST(EditorTest, SettersIgnoreNonFiniteAndBadColours) {
  Editor ed(100, 100);
  ed.set_size(NAN, 5);
  // The finite width is not taken on its own when the height is bad: it stays 100 and does not
  // become 5.
  ed.set_size(5, INFINITY);
  EXPECT_EQ(ed.width(), 100);
  ed.set_background("nope");
  EXPECT_EQ(ed.background(), "#ffffff");
  // Blanks are cut off and each short digit is doubled: 0, F, 0, 8 become 00, ff, 00, 88. The
  // answer is in lower case and has the alpha digits only when the colour is not opaque.
  ed.set_background(" #0F08 ");
  EXPECT_EQ(ed.background(), "#00ff0088");
  ed.set_background(std::nullopt);
  EXPECT_FALSE(ed.background().has_value());
}

TEST(EditorTest, IdsFromDoubles) {
  struct Row { double in; std::uint64_t out; };
  // Fractions are cut off, NaN and negatives become 0, and numbers beyond the range stop at the
  // largest id. The range must be checked before converting, since C++ leaves the conversion of an
  // out-of-range double undefined.
  for (auto r : std::vector<Row>{{3.9, 3}, {NAN, 0}, {-2, 0}, {1e30, UINT64_MAX}, {INFINITY, UINT64_MAX}})
    EXPECT_EQ(editor::id_from_double(r.in), r.out) << r.in;
}

TEST(EditorQueriesTest, HitTestStrokeBandAndFillOrder) {
  Editor ed(200, 200);
  auto filled = add_rect(ed, 0, 0, 100, 100, true);
  auto ring = add_rect(ed, 10, 10, 80, 80, false, 2);
  // Inside the unfilled ring: misses it unless within 3 + 1 of its border.
  EXPECT_EQ(ed.hit_test(50, 50, 3), filled);
  // The ring's left border is at x = 10. 13.5 is 3.5 away and within the 4 allowed; 14.5 is 4.5
  // away, so the hit falls through to the filled square.
  EXPECT_EQ(ed.hit_test(13.5, 50, 3), ring);
  EXPECT_EQ(ed.hit_test(14.5, 50, 3), filled);
  EXPECT_FALSE(ed.hit_test(150, 150, 3).has_value());
  ed.document_mut().layers[1].visible = false;
  EXPECT_EQ(ed.hit_test(13.5, 50, 3), filled);
}

TEST(EditorQueriesTest, RectangleSelectionAndBounds) {
  Editor ed(200, 200);
  auto a = add_rect(ed, 10, 10, 10, 10);
  auto b = add_rect(ed, 30, 10, 10, 10);
  // With true an object must be wholly inside, and touching the edge counts: b ends at exactly 40,
  // so 40 takes it and 39.99 does not.
  EXPECT_EQ(ed.objects_in_rect(0, 0, 40, 20, true), (std::vector<std::uint64_t>{a, b}));
  EXPECT_EQ(ed.objects_in_rect(0, 0, 39.99, 20, true), (std::vector<std::uint64_t>{a}));
  // With false a touch is enough: this rectangle meets b at its corner (40,20) only.
  EXPECT_EQ(ed.objects_in_rect(40, 20, 50, 50, false), (std::vector<std::uint64_t>{b}));
  // A locked layer keeps its objects out of rectangle selection, yet they still count for the
  // bounds, centres and pivot checked below.
  ed.document_mut().layers[0].locked = true;
  EXPECT_TRUE(ed.is_locked(a));
  EXPECT_EQ(ed.objects_in_rect(0, 0, 100, 100, false), (std::vector<std::uint64_t>{b}));

  // An empty list stands for all objects, so the bounds run from a's left edge at 10 to b's right
  // edge at 40. A list that holds only an unknown id gives no bounds.
  auto all = ed.selection_bounds({});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->x0, 10);
  EXPECT_EQ(all->x1, 40);
  EXPECT_FALSE(ed.selection_bounds({999}).has_value());
  EXPECT_FALSE(ed.object_bounds(999).has_value());
  // Each object takes five numbers: id, centre x and y, width and height.
  EXPECT_EQ(ed.object_centers(), (std::vector<double>{double(a), 15, 15, 10, 10, double(b), 35, 15, 10, 10}));
  // The pivot is the middle of the content, (10 + 40) / 2 = 25. Without objects it is the middle
  // of the artboard.
  EXPECT_EQ(ed.camera_pivot().x, 25);
  Editor empty(1000, 800);
  EXPECT_EQ(empty.camera_pivot().x, 500);
  EXPECT_EQ(empty.camera_pivot().y, 400);
}

TEST(EditorQueriesTest, DocumentColours) {
  Editor ed(200, 200);
  auto a = add_rect(ed, 0, 0, 10, 10, true, 1);
  // Fill and stroke now have the same colour. They share one entry that counts each use
  // separately, and the object is still listed once for that colour.
  ed.document_mut().layers[0].objects[0].style.stroke->color = {255, 0, 0, 255};
  auto b = add_rect(ed, 0, 0, 10, 10, false, 1);
  // Alpha is part of the colour: 128 is 80 in hex, so this red is an entry of its own and neither
  // object turns up under the other's colour.
  ed.document_mut().layers[1].objects[0].style.stroke->color = {255, 0, 0, 128};
  auto colors = ed.document_colors();
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0].color, "#ff0000");
  EXPECT_EQ(colors[0].fill, 1u);
  EXPECT_EQ(colors[0].stroke, 1u);
  EXPECT_EQ(colors[1].color, "#ff000080");
  EXPECT_EQ(ed.objects_with_color("#ff0000"), (std::vector<std::uint64_t>{a}));
  EXPECT_EQ(ed.objects_with_color("#ff000080"), (std::vector<std::uint64_t>{b}));
  EXPECT_TRUE(ed.objects_with_color("red").empty());
  EXPECT_EQ(ed.node_count(a), 4u);
  // An id that is not there answers with full opacity and not with an error.
  EXPECT_EQ(ed.object_opacity(999), 1.0);
}

}  // namespace

namespace {

TEST(EditorTest, ReplaceProjectMakesFreshArtboards) {
  Editor ed(100, 100);
  // The loaded project sets a view option, a journal and the second artboard as active, so that
  // each of them has something to lose when the project is replaced.
  ASSERT_TRUE(ed.load_json(R"({"korvantile":2,"active":1,"view":{"show_grid":true},"journal":{"enabled":true},"sheets":[{"name":"A","doc":{"width":5,"height":5,"layers":[],"next_id":1}},{"name":"B","doc":{"width":6,"height":6,"layers":[],"next_id":1}}]})").ok());
  ed.set_size(7, 7);
  ed.commit();
  ASSERT_TRUE(ed.can_undo());
  model::Document a, b;
  a.width = 30;
  a.height = 40;
  b.width = 50;
  b.height = 60;
  ASSERT_TRUE(ed.replace_project({a, b}));
  EXPECT_EQ(ed.sheet_names(), (std::vector<std::string>{"Artboard 1", "Artboard 2"}));
  EXPECT_EQ(ed.active_sheet(), 0u);
  EXPECT_EQ(ed.width(), 30);
  EXPECT_EQ(ed.history_size(), 1u);
  EXPECT_FALSE(ed.can_undo());
  EXPECT_FALSE(ed.journal_enabled());
  EXPECT_TRUE(ed.journal().entries.empty());
  EXPECT_EQ(ed.view(), model::ViewSettings::defaults());
  ASSERT_TRUE(ed.set_active_sheet(1));
  EXPECT_EQ(ed.height(), 60);
}

// The first document goes live without being read back from its text; the
// live document must still be the one its text reads back as, also where
// the text cannot carry it whole (a number that is not finite is written as
// a stand-in, a name that is not UTF-8 makes the text unreadable).
TEST(EditorTest, ReplaceProjectGoesLiveAsItsTextReadsBack) {
  // Builds a sound document and lets the caller alter it. The change runs before the object is
  // moved into its layer, so it can reach both the object and the document.
  auto with_object = [](auto change) {
    model::Document doc;
    doc.width = 300;
    doc.height = 200;
    doc.next_id = 3;
    model::Object o;
    o.id = 1;
    o.name = "path";
    o.geometry.value = model::Primitive{model::Primitive::Rect{10, 20}};
    o.style.fill = model::Fill{{1, 2, 3, 255}};
    o.origin = model::Origin{model::Origin::Imported{"svg", std::string("a.svg"), std::nullopt}};
    change(o, doc);
    model::Layer::from_object(doc, std::move(o));
    return doc;
  };
  const model::Document cases[] = {
      with_object([](model::Object&, model::Document&) {}),
      with_object([](model::Object& o, model::Document&) {
        o.hatch = model::HatchMeta{};
        o.plot = model::ObjectPlot{};
        o.plot->force = 80;
      }),
      with_object([](model::Object& o, model::Document&) { o.geometry.value = model::Primitive{model::Primitive::Rect{INFINITY, 20}}; }),
      with_object([](model::Object& o, model::Document&) { o.transform[4] = NAN; }),
      with_object([](model::Object& o, model::Document&) { o.plot = model::ObjectPlot{model::Role::Cut, std::nullopt, NAN}; }),
      with_object([](model::Object&, model::Document& doc) { doc.width = -INFINITY; }),
      with_object([](model::Object& o, model::Document&) { o.name = "bad \xff byte"; }),
  };
  for (const model::Document& doc : cases) {
    const std::string text = editor::snapshot(doc);
    // Reading the text back by hand gives the document a full round trip would lead to, and the
    // live document is measured against that.
    auto read = json::from_json<model::Document>(text);
    Editor ed(100, 100);
    ASSERT_TRUE(ed.replace_project({doc}));
    if (read.ok()) {
      EXPECT_EQ(ed.document(), *read) << text;
      EXPECT_EQ(ed.snapshot_text(), text);
    } else {
      // When the text cannot be read, the artboard falls back to an empty document of width 1000,
      // although the replacement itself still succeeds.
      EXPECT_TRUE(ed.document().layers.empty()) << text;
      EXPECT_EQ(ed.width(), 1000);
    }
    EXPECT_EQ(ed.history_size(), 1u);
    EXPECT_FALSE(ed.undo());
    // Asked again after the failed undo, the text with reused pieces must still match one written
    // from the live document.
    EXPECT_EQ(ed.snapshot_text(), editor::snapshot(ed.document()));
  }
}

// An import worker's editor keeps no history and writes its compact text
// straight from the document: the text another engine is handed is the one
// an editor with a history would hand, whole or in pieces.
TEST(EditorTest, AnEditorWithoutHistoryHandsOnTheSameCompactText) {
  const std::string project = golden::read_fixture("edit_scene.kv");
  Editor kept(100, 100), bare(100, 100);
  // Set before loading, so that not even the opening snapshot is stored: the history size is 0
  // here, where a normal editor has 1.
  bare.keep_no_history();
  ASSERT_TRUE(kept.load_json(project).ok());
  ASSERT_TRUE(bare.load_json(project).ok());
  EXPECT_FALSE(bare.keeps_history());
  EXPECT_EQ(bare.history_size(), 0u);
  EXPECT_EQ(bare.to_json(false), kept.to_json(false));
  EXPECT_EQ(bare.to_json(), kept.to_json());
  for (Editor* ed : {&kept, &bare}) {
    std::string joined;
    std::size_t pieces = 0;
    // The pieces may be cut anywhere, so only their joined text is compared, and they are appended
    // in the order they arrive.
    ed->write_compact_json([&](std::string_view piece) {
      joined += piece;
      ++pieces;
    });
    EXPECT_EQ(joined, kept.to_json(false));
    EXPECT_GE(pieces, 1u);
  }
  // Edits and a second artboard; commits record nothing.
  edit::add_rect(bare.document_mut(), 1, 1, 2, 2);
  bare.commit();
  EXPECT_FALSE(bare.can_undo());
  EXPECT_FALSE(bare.undo());
  bare.add_sheet(50, 50);
  // The same edits are made on the normal editor. Its commit stores a snapshot and the other's
  // does not, yet both must write the same text.
  edit::add_rect(kept.document_mut(), 1, 1, 2, 2);
  kept.commit();
  kept.add_sheet(50, 50);
  EXPECT_EQ(bare.to_json(false), kept.to_json(false));
  model::Document doc;
  doc.width = 10;
  doc.height = 10;
  ASSERT_TRUE(bare.replace_project({doc, doc}));
  ASSERT_TRUE(kept.replace_project({doc, doc}));
  EXPECT_EQ(bare.to_json(false), kept.to_json(false));
  EXPECT_EQ(bare.history_size(), 0u);
}

TEST(EditorTest, ReplaceProjectWithNothingKeepsTheProject) {
  Editor ed(100, 100);
  ed.set_size(7, 7);
  auto before = ed.to_json();
  // An empty list is refused before anything is touched, so the size set above without a commit
  // survives.
  EXPECT_FALSE(ed.replace_project({}));
  EXPECT_EQ(ed.to_json(), before);
}

// Every layer's id and name, then every object's id, name and position,
// in stack order.
struct Seen {
  // The kind is 'l' for a layer and 'o' for an object. Layers leave x and y at 0, so the generated
  // comparison can cover every field of both.
  char kind;
  std::uint64_t id;
  std::string name;
  double x = 0, y = 0;
  bool operator==(const Seen&) const = default;
};

// Returns copies, so the list stays as it was while the document is edited further.
std::vector<Seen> contents(const model::Document& doc) {
  std::vector<Seen> out;
  for (const auto& l : doc.layers) {
    out.push_back({'l', l.id, l.name});
    for (const auto& o : l.objects) out.push_back({'o', o.id, o.name, o.transform[4], o.transform[5]});
  }
  return out;
}

// Layers are looked up among layers and objects among objects.
bool ids_unique(const model::Document& doc) {
  // Two sets are used because a layer and an object may have the same number without harm.
  std::set<std::uint64_t> layers, objects;
  for (const auto& l : doc.layers) {
    if (!layers.insert(l.id).second) return false;
    for (const auto& o : l.objects)
      if (!objects.insert(o.id).second) return false;
  }
  return true;
}

// Takes the list by value, so the caller's own stays whole. The kind decides which id is compared,
// as a layer and an object can share one.
std::vector<Seen> without(std::vector<Seen> all, const std::set<std::uint64_t>& objects, std::uint64_t layer) {
  std::erase_if(all, [&](const Seen& s) { return s.kind == 'o' ? objects.count(s.id) > 0 : s.id == layer; });
  return all;
}

// Projects whose ids repeat or whose counter lags behind its ids: objects
// drawn after opening one, and the group made of them, take ids nothing
// else has, so renaming, moving, grouping and deleting them touch them
// alone, and the saved project reads back as it was written.
TEST(EditorTest, ObjectsAddedToAProjectWithStaleIdsAreEditedAlone) {
  for (const char* name : {"duplicate_ids.kv", "next_id_low.kv"}) {
    Editor ed(100, 100);
    ASSERT_TRUE(ed.load_json(golden::read_fixture(name)).ok()) << name;
    // Loading has already made the ids unique, so the list taken next is the repaired project and
    // not the text of the fixture.
    EXPECT_TRUE(ids_unique(ed.document())) << name;
    const std::vector<Seen> before = contents(ed.document());
    auto& doc = ed.document_mut();
    const std::uint64_t a = edit::add_rect(doc, 700, 500, 50, 50), b = edit::add_rect(doc, 800, 500, 50, 50);
    const std::optional<std::uint64_t> group = edit::group_objects(doc, {a, b});
    ASSERT_TRUE(group) << name;
    edit::set_object_name(doc, a, "new a");
    edit::set_object_name(doc, b, "new b");
    edit::translate_object(doc, a, 10, 20);
    edit::translate_object(doc, b, 10, 20);
    edit::set_layer_name(doc, *group, "new group");
    ed.commit();
    EXPECT_TRUE(ids_unique(ed.document())) << name;
    const std::vector<Seen> after = contents(ed.document());
    // Besides the new objects, only the group's layer is taken out. A layer left over from drawing
    // the two rectangles would therefore show up as a difference.
    EXPECT_EQ(without(after, {a, b}, *group), before) << name;
    // The moves give 700 + 10 = 710 and 800 + 10 = 810 across, and 500 + 20 = 520 down. The group
    // is on top of the stack, so its layer and two objects are the last three entries.
    const std::vector<Seen> added = {{'l', *group, "new group"}, {'o', a, "new a", 710, 520}, {'o', b, "new b", 810, 520}};
    EXPECT_EQ(std::vector<Seen>(after.end() - 3, after.end()), added) << name;

    const std::string saved = ed.to_json();
    Editor reopened(100, 100);
    ASSERT_TRUE(reopened.load_json(saved).ok()) << name;
    EXPECT_EQ(reopened.to_json(), saved) << name;
    EXPECT_EQ(contents(reopened.document()), after) << name;

    edit::remove_object(ed.document_mut(), a);
    edit::remove_object(ed.document_mut(), b);
    ed.commit();
    // Deleting both objects must take the emptied group layer with them, as the contents are again
    // exactly those from before.
    EXPECT_EQ(contents(ed.document()), before) << name;
  }
}

// Bytes the heap has handed out and not had back.
std::size_t heap_in_use() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  // glibc serves very large blocks by separate memory mappings that the first field does not
  // count. Without the second one the image strings could be missed.
  return m.uordblks + m.hblkhd;
#else
  const struct mallinfo m = mallinfo();
  // The older structure has int fields. Going through unsigned first keeps a total above 2 GiB
  // from being widened as a negative number.
  return static_cast<std::size_t>(static_cast<unsigned>(m.uordblks));
#endif
}

// A project holding a photo as a data URL of some megabytes keeps about two
// copies of it (the object and its text in the history), opened, moved and
// written out alike, not one for every step that handled it.
TEST(EditorTest, AnEmbeddedImageIsHeldAboutTwice) {
  const std::size_t url = std::size_t{8} << 20;
  std::string text = R"({"korvantile":2,"active":0,"sheets":[{"name":"A","doc":{"width":100,"height":100,"layers":[)"
                     R"({"id":1,"name":"L","objects":[{"id":2,"name":"photo","transform":[1,0,0,1,0,0],)"
                     R"("geometry":["primitive","rect",10,10],"style":{},"image":{"href":"data:image/png;base64,)";
  // A run of A is valid base64, so the data URL stays well formed at 8 MiB.
  text.append(url, 'A');
  text += R"(","width":10,"height":10}}]}],"next_id":3}}]})";
  // Measured after the project text is built, so the text itself does not count against the
  // editor.
  const std::size_t before = heap_in_use();
  {
    Editor ed(100, 100);
    ASSERT_TRUE(ed.load_json(text).ok());
    // The limit is two and a half times 8 MiB, that is 20 MiB: two copies with some room fit,
    // while a third would need 24.
    EXPECT_LT(heap_in_use() - before, url * 5 / 2) << "opened";
    edit::translate_object(ed.document_mut(), 2, 5, 5);
    // The commit records a moved object whose image is unchanged, so it must not store a second
    // full text of it.
    ed.commit();
    EXPECT_LT(heap_in_use() - before, url * 5 / 2) << "moved";
    EXPECT_TRUE(ed.undo());
    EXPECT_EQ(ed.document().layers[0].objects[0].transform[4], 0.0);
    EXPECT_LT(heap_in_use() - before, url * 5 / 2) << "undone";
    // The saved text and the second editor are large themselves and come after the last
    // measurement, so they do not disturb it.
    const std::string saved = ed.to_json();
    EXPECT_GT(saved.size(), url);
    Editor reopened(100, 100);
    ASSERT_TRUE(reopened.load_json(saved).ok());
    EXPECT_EQ(reopened.to_json(), saved);
  }
}

// A project opens only where three times its text fits, with a margin; natively the heap has no set end, so every project fits.
TEST(EditorTest, OpeningNeedsRoomForTwiceTheText) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  struct Row {
    std::size_t text, room;
    bool fits;
  };
  // The room needed is three times the text plus 32 MiB: for 100 MiB that is 332, so 331 is one
  // too few. An empty text still needs the 32.
  const Row rows[] = {
      {100 * MiB, 332 * MiB, true},  {100 * MiB, 331 * MiB, false}, {0, 32 * MiB, true},
      {0, 31 * MiB, false},          {1, 0, false},
      {300 * MiB, std::numeric_limits<std::size_t>::max(), true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(editor::opening_fits(r.text, r.room), r.fits) << r.text << " in " << r.room;
  Editor ed(100, 100);
  // A project with an empty list of artboards must also get through the check for room and load.
  EXPECT_TRUE(ed.load_json(R"({"sheets":[]})").ok());
}

}  // namespace
