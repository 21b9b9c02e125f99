// The process record: notes the editor makes, the hash chain and its check,
// sessions and editing time, and when pictures are due and kept.
#include "zarvik-core/model/journal.h"

#include <gtest/gtest.h>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/editor/editor_records.h"
#include "zarvik-core/base/sha256.h"

namespace {

using editor::Editor;
using model::EntryKind;

// The clock, the times of entries and the active time all count in milliseconds.
constexpr std::uint64_t kMinute = 60 * 1000;

// An editor on a clock the test moves.
struct Session {
  // The summary test spells out firstAt and lastAt in digits, both reckoned from this start, so a
  // new value here needs new digits there.
  std::uint64_t now = 1'700'000'000'000;
  Editor ed{100, 100};
  Session() {
    // The clock reads this very object's `now` through the captured pointer, so a Session must
    // stay where it was built: a copied or moved one would go on reading the old object's time.
    ed.set_clock([this] { return now; });
  }
  // Leaves the commit to the caller, so that several rectangles can go into one entry. Without an
  // origin the object counts as unrecorded.
  std::uint64_t add_rect(double x, std::optional<model::Origin> origin = std::nullopt) {
    model::Object o;
    o.geometry.value = model::Primitive{model::Primitive::Rect{10, 10}};
    o.transform = {1, 0, 0, 1, x, 0};
    o.origin = std::move(origin);
    auto& doc = ed.document_mut();
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
    return doc.next_id - 1;
  }
  model::Object& object(std::size_t layer) { return ed.document_mut().layers[layer].objects[0]; }
  // Needs at least one entry, so recording must have been switched on before. The reference is
  // good only until the next entry is added or the record is cleared.
  const model::Entry& last() const { return ed.journal().entries.back(); }
};

model::Origin drawn(std::string tool) { return model::Origin{model::Origin::Drawn{std::move(tool)}}; }

// A label is the kind of origin, followed for drawn and imported objects by the tool or the
// format. File and library names stay out of it: a.dxf gives imported:dxf, and Cat gives just
// library.
TEST(JournalTest, OriginLabels) {
  struct Row {
    std::optional<model::Origin> origin;
    std::string label;
  };
  std::vector<Row> rows = {
      {std::nullopt, "unrecorded"},
      {drawn("pen"), "drawn:pen"},
      {model::Origin{model::Origin::Text{}}, "text"},
      {model::Origin{model::Origin::Imported{"dxf", "a.dxf", std::nullopt}}, "imported:dxf"},
      {model::Origin{model::Origin::Traced{}}, "traced"},
      {model::Origin{model::Origin::Library{"Cat", std::nullopt, std::nullopt}}, "library"},
      {model::Origin{model::Origin::Image{}}, "image"},
  };
  for (const auto& r : rows) EXPECT_EQ(journal::origin_label(r.origin), r.label);
}

TEST(JournalTest, ChainHashFoldsEveryFieldInOrder) {
  // The expected text is written out by hand so that a changed field order, separator or kind name
  // fails here; hashes already stored would no longer match either. The entry's last field, left
  // empty, adds nothing to the text, not even a newline after d0c.
  model::Entry e{3, EntryKind::Undo, 1234, 1, 5, 2, 0, 1, {"drawn:pen", "text"}, "d0c", ""};
  std::string text = std::string(journal::kChainTag) + "\n1\nprev\n3\nundo\n1234\n1\n5\n2\n0\n1\ndrawn:pen,text\nd0c";
  EXPECT_EQ(journal::chain_hash(1, "prev", e), sha256::hex_digest(text));
  auto other = e;
  other.changed = 2;
  EXPECT_NE(journal::chain_hash(1, "prev", other), journal::chain_hash(1, "prev", e));
  EXPECT_NE(journal::chain_hash(2, "prev", e), journal::chain_hash(1, "prev", e));
}

TEST(JournalTest, SwitchingOnRecordsTheDocumentAsItStands) {
  Session s;
  s.add_rect(0);
  s.add_rect(20);
  s.add_rect(40);
  s.ed.set_journal_enabled(true);
  s.ed.set_journal_enabled(true);  // already on: nothing more
  ASSERT_EQ(s.ed.journal().entries.size(), 1u);
  const auto& e = s.last();
  EXPECT_EQ(e.kind, EntryKind::Start);
  EXPECT_EQ(e.seq, 0u);
  EXPECT_EQ(e.at, s.now);
  // Objects that were there before recording began count in the total but not as added, since the
  // first entry is what later ones are measured against.
  EXPECT_EQ(e.objects, 3u);
  EXPECT_EQ(e.added + e.removed + e.changed, 0u);
  EXPECT_TRUE(e.origins.empty());
  EXPECT_EQ(e.doc, sha256::hex_digest(editor::snapshot(s.ed.document())));
  EXPECT_EQ(e.hash, journal::chain_hash(1, "", e));
}

TEST(JournalTest, EditsUndosAndRedosAreCountedAgainstTheLastNote) {
  Session s;
  s.ed.commit();  // recording off: nothing noted
  s.ed.set_journal_enabled(true);
  s.add_rect(0, drawn("rectangle"));
  s.add_rect(20, drawn("pen"));
  s.add_rect(40, drawn("pen"));
  s.ed.commit();
  s.ed.commit();  // the same state: nothing
  ASSERT_EQ(s.ed.journal().entries.size(), 2u);
  EXPECT_EQ(s.last().kind, EntryKind::Edit);
  EXPECT_EQ(s.last().added, 3u);
  // Labels come sorted and once each: two pen objects and a rectangle drawn before them give two
  // labels, pen first.
  EXPECT_EQ(s.last().origins, (std::vector<std::string>{"drawn:pen", "drawn:rectangle"}));

  s.object(0).transform[4] = 5;
  s.ed.commit();
  EXPECT_EQ(s.last().changed, 1u);
  s.object(0).transform[4] = 0;  // moved back: the digest differs from the last entry's
  s.ed.commit();
  EXPECT_EQ(s.ed.journal().entries.size(), 4u);
  EXPECT_EQ(s.last().changed, 1u);

  s.ed.document_mut().layers.pop_back();
  s.ed.commit();
  EXPECT_EQ(s.last().removed, 1u);
  EXPECT_EQ(s.last().objects, 2u);

  // Counts compare the document now with the one last noted, whichever way it got there. Undoing
  // the removal therefore counts as one object added, with its pen label, and redoing it as one
  // removed.
  ASSERT_TRUE(s.ed.undo());
  EXPECT_EQ(s.last().kind, EntryKind::Undo);
  EXPECT_EQ(s.last().added, 1u);
  EXPECT_EQ(s.last().origins, (std::vector<std::string>{"drawn:pen"}));
  ASSERT_TRUE(s.ed.redo());
  EXPECT_EQ(s.last().kind, EntryKind::Redo);
  EXPECT_EQ(s.last().removed, 1u);

  // Switching off adds a closing entry and keeps the record. That makes eight here: start, the
  // three rectangles, the move, the move back, the removal, undo, redo and stop, numbered 0 to 7.
  s.ed.set_journal_enabled(false);
  EXPECT_EQ(s.last().kind, EntryKind::Stop);
  auto count = s.ed.journal().entries.size();
  s.add_rect(60);
  s.ed.commit();
  EXPECT_EQ(s.ed.journal().entries.size(), count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(s.ed.journal().entries[i].seq, i);
  EXPECT_FALSE(journal::first_broken(s.ed.journal()).has_value());
}

TEST(JournalTest, SwitchingArtboardsRefreshesTheBaseline) {
  Session s;
  s.ed.set_journal_enabled(true);
  s.ed.add_sheet(50, 50);
  s.add_rect(0);
  s.ed.commit();
  ASSERT_TRUE(s.ed.set_active_sheet(0));
  s.add_rect(0);
  s.add_rect(5);
  s.ed.commit();
  // Measured against artboard 1 as it was, not against artboard 2.
  EXPECT_EQ(s.last().sheet, 0u);
  // Artboard 1 was empty when it was left, so both rectangles are new. The one on artboard 2 must
  // neither match one of them nor count as removed.
  EXPECT_EQ(s.last().added, 2u);
  EXPECT_EQ(s.last().removed, 0u);
}

TEST(JournalTest, TamperingShowsWhereTheChainBreaks) {
  Session s;
  s.ed.set_journal_enabled(true);
  for (int i = 0; i < 4; ++i) {
    s.add_rect(i * 20);
    s.ed.commit();
  }
  // Start and four edits give entries 0 to 4. Each row loads this text into a fresh editor, so one
  // row's change never carries over to the next.
  auto text = s.ed.to_json();
  struct Row {
    std::size_t entry;
    void (*change)(model::Entry&);
  };
  // The rows touch a count, the number, the labels and the stored hash, each in another entry. The
  // entry named must be the changed one itself, not the next one that builds on its hash. The last
  // row picks its letter so that the hash is sure to differ.
  std::vector<Row> rows = {
      {2, [](model::Entry& e) { ++e.added; }},
      {1, [](model::Entry& e) { e.seq = 7; }},
      {3, [](model::Entry& e) { e.origins.push_back("text"); }},
      {0, [](model::Entry& e) { e.hash[0] = e.hash[0] == 'a' ? 'b' : 'a'; }},
  };
  for (const auto& r : rows) {
    Editor copy(1, 1);
    ASSERT_TRUE(copy.load_json(text).ok());
    auto journal = copy.journal();
    r.change(journal.entries[r.entry]);
    EXPECT_EQ(journal::first_broken(journal), r.entry);
    EXPECT_EQ(journal::summarize(journal).broken_at, r.entry);
  }
  EXPECT_FALSE(s.ed.journal_summary().broken_at.has_value());
}

TEST(JournalTest, SessionsAndEditingTime) {
  auto at = [](std::vector<std::uint64_t> times) {
    std::vector<model::Entry> out;
    for (auto t : times) out.push_back(model::Entry{.at = t});
    return out;
  };
  struct Row {
    std::vector<std::uint64_t> times;
    std::uint64_t sessions, active;
  };
  // A pause of 45 minutes begins a new session, one of 30 does not. Each gap adds its length to
  // the active time, but 10 minutes at most: 45 gives 10, while 3 and 2 give 5. A step back in
  // time adds nothing and begins no session, so 10, 2, 3 leaves only the last minute.
  std::vector<Row> rows = {
      {{}, 0, 0},
      {{1000}, 1, 0},
      {{0, 45 * kMinute}, 2, 10 * kMinute},
      {{0, 30 * kMinute}, 1, 10 * kMinute},
      {{0, 3 * kMinute, 5 * kMinute}, 1, 5 * kMinute},
      {{10 * kMinute, 2 * kMinute, 3 * kMinute}, 1, kMinute},  // the clock went back
  };
  for (const auto& r : rows) {
    EXPECT_EQ(journal::session_count(at(r.times)), r.sessions);
    EXPECT_EQ(journal::active_ms(at(r.times)), r.active);
  }
}

TEST(JournalTest, SummaryCountsAndItsRecord) {
  Session s;
  // With no entries, firstAt and lastAt are left out altogether, and the check of an empty record
  // counts as passed.
  EXPECT_EQ(editor::journal_summary_json(s.ed.journal_summary()),
            R"({"enabled":false,"entries":0,"edits":0,"undos":0,"sessions":0,"activeMs":0,"originCounts":{},)"
            R"("frames":0,"verification":{"ok":true}})");
  s.ed.set_journal_enabled(true);
  s.now += kMinute;
  s.add_rect(0, drawn("pen"));
  s.add_rect(20, drawn("pen"));
  s.ed.commit();
  s.now += 45 * kMinute;
  s.add_rect(40, drawn("pen"));
  s.ed.commit();
  s.ed.undo();
  auto sum = s.ed.journal_summary();
  EXPECT_TRUE(sum.enabled);
  EXPECT_EQ(sum.entries, 4u);
  EXPECT_EQ(sum.edits, 2u);
  EXPECT_EQ(sum.undos, 1u);
  EXPECT_EQ(sum.sessions, 2u);
  // Entries stand at minutes 0, 1, 46 and 46, the undo sharing the last edit's time. The gaps give
  // 1, then 10 for the 45, then 0. The last entry is thus 2,760,000 ms after the first, as in
  // lastAt below.
  EXPECT_EQ(sum.active_ms, 11 * kMinute);
  EXPECT_EQ(sum.origin_counts, (std::map<std::string, std::uint64_t>{{"drawn:pen", 2}}));
  auto json = editor::journal_summary_json(sum);
  EXPECT_NE(json.find(R"("firstAt":1700000000000,"lastAt":1700002760000,"originCounts":{"drawn:pen":2})"),
            std::string::npos)
      << json;
}

const std::string kPicture = "data:image/jpeg;base64,AAAA";

TEST(JournalTest, PicturesAreDueAtStartStopAndEveryTwentiethEntry) {
  Session s;
  EXPECT_FALSE(s.ed.journal_frame_due().has_value());
  s.ed.set_journal_enabled(true);
  ASSERT_EQ(s.ed.journal_frame_due(), 0u);
  // A refused picture does not use up the entry's turn: after a plain web address, a picture that
  // is too long and an entry number that does not exist, entry 0 still takes a proper one.
  EXPECT_FALSE(s.ed.add_journal_frame(0, "http://example/a.jpg"));
  EXPECT_FALSE(s.ed.add_journal_frame(0, "data:image/jpeg;base64," + std::string(409600, 'A')));
  EXPECT_FALSE(s.ed.add_journal_frame(1, kPicture));
  ASSERT_TRUE(s.ed.add_journal_frame(0, kPicture));
  EXPECT_FALSE(s.ed.add_journal_frame(0, kPicture));  // shown already
  // The frame points to its entry by the digest of the document, not by the chain hash.
  EXPECT_EQ(s.ed.journal().frames[0].entry, s.last().doc);

  for (int i = 1; i <= 20; ++i) {
    // Each round needs a size of its own, because committing an unchanged document adds no entry
    // and the numbers would fall behind.
    s.ed.set_size(100 + i, 100);
    s.ed.commit();
    if (i < 20) EXPECT_FALSE(s.ed.journal_frame_due().has_value()) << i;
  }
  EXPECT_EQ(s.ed.journal_frame_due(), 20u);
  // What is on screen no longer matches the entry: not due until committed.
  s.ed.set_size(5, 5);
  EXPECT_FALSE(s.ed.journal_frame_due().has_value());
  EXPECT_FALSE(s.ed.add_journal_frame(20, kPicture));
  // Back at the size of entry 20, the document has that entry's text again, so the picture is due
  // without another commit.
  s.ed.set_size(120, 100);
  s.ed.add_sheet(10, 10);
  EXPECT_FALSE(s.ed.journal_frame_due().has_value());  // another artboard
  s.ed.set_active_sheet(0);
  EXPECT_EQ(s.ed.journal_frame_due(), 20u);

  s.ed.set_journal_enabled(false);
  // Number 21 is no multiple of twenty; it is due only as a stop. It also shows that adding and
  // switching artboards wrote no entries.
  EXPECT_EQ(s.ed.journal_frame_due(), 21u);  // a stop is due although recording is off
  EXPECT_TRUE(s.ed.add_journal_frame(21, kPicture));
  EXPECT_FALSE(s.ed.journal_frame_due().has_value());
  s.ed.clear_journal();
  EXPECT_EQ(s.ed.journal(), model::Journal{});
}

TEST(JournalTest, ThinningKeepsEveryOtherOrdinaryFrame) {
  model::Journal j;
  j.entries.push_back(model::Entry{.seq = 0, .kind = EntryKind::Start});
  j.frames.push_back({0, "", "start"});
  for (std::uint64_t i = 1; i <= 60; ++i) {
    j.entries.push_back(model::Entry{.seq = i, .kind = EntryKind::Edit});
    j.frames.push_back({i, "", "edit"});
    // Runs after every frame, yet must drop none so far: sixty ordinary frames are still allowed,
    // and with the start's that makes 61.
    journal::thin_frames(j);
  }
  // Thinned once, when the 61st ordinary frame would have been stored...
  ASSERT_EQ(j.frames.size(), 61u);
  j.entries.push_back(model::Entry{.seq = 61, .kind = EntryKind::Edit});
  j.frames.push_back({61, "", "edit"});
  journal::thin_frames(j);
  // ...start kept, then ordinary frames 1, 3, ..., 59 and the newest, 61.
  ASSERT_EQ(j.frames.size(), 32u);
  EXPECT_EQ(j.frames[0].seq, 0u);
  EXPECT_EQ(j.frames[1].seq, 1u);
  EXPECT_EQ(j.frames[2].seq, 3u);
  EXPECT_EQ(j.frames[30].seq, 59u);
  EXPECT_EQ(j.frames.back().seq, 61u);
}

TEST(JournalTest, ResetClearsAndLoadTakesTheRecord) {
  Session s;
  s.ed.set_journal_enabled(true);
  s.add_rect(0);
  s.ed.commit();
  auto text = s.ed.to_json();
  Session t;
  ASSERT_TRUE(t.ed.load_json(text).ok());
  // The loaded record brings its recording state along, which is why the commit below is noted
  // although this session never switched recording on.
  EXPECT_EQ(t.ed.journal(), s.ed.journal());
  // The loaded document is the baseline: an edit there counts only itself.
  t.add_rect(30);
  t.ed.commit();
  EXPECT_EQ(t.last().added, 1u);
  // The chain goes on across the load: the new entry 2 builds on the hash of the loaded entry 1.
  EXPECT_EQ(t.last().hash, journal::chain_hash(1, t.ed.journal().entries[1].hash, t.last()));
  t.ed.reset(10, 10);
  EXPECT_EQ(t.ed.journal(), model::Journal{});
}

}  // namespace
