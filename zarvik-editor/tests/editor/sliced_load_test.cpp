// Opening a project a slice at a time gives the project, the first undo
// step and the failure that opening it whole gives, whatever the slice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/edit/create.h"
#include "golden.h"

namespace {

using editor::Editor;

struct Opened {
  kv::Status status;
  int calls = 0;  // continue_load calls until done or failed
};

Opened open_in_slices(Editor& ed, const std::string& text, std::size_t budget) {
  Opened out;
  out.status = ed.begin_load(text);
  if (!out.status.ok()) return out;
  while (true) {
    ++out.calls;
    auto step = ed.continue_load(budget);
    if (!step.ok()) {
      out.status = std::move(step).error();
      return out;
    }
    if (step.value()) return out;
    if (out.calls > 1'000'000) {
      out.status = kv::Error{"the load never ended"};
      return out;
    }
  }
}

// A project with a second artboard (kept as text), a group, a layer without
// an "objects" key, an empty list, white space between every part and keys
// in an order of their own.
const std::string kMixed = R"({ "active" : 1 , "sheets" : [
  { "doc" : { "width" : 300, "height" : 200, "next_id" : 9, "layers" : [
    { "id" : 1, "name" : "A", "objects" : [
      { "id" : 2, "name" : "r", "transform" : [1,0,0,1,5,5], "geometry" : ["primitive","rect",10,10],
        "style" : { "fill" : { "color" : [200,0,0,255] } } } ] } ] }, "name" : "First" },
  { "name" : "Second", "doc" : { "layers" : [
    { "name" : "G", "is_group" : true, "id" : 3, "objects" : [
      { "id" : 4, "name" : "a", "transform" : [1,0,0,1,0,0], "geometry" : ["primitive","ellipse",4,6],
        "style" : { "stroke" : { "color" : [0,0,0,255], "width" : 1 } }, "unknown" : { "x" : [1, "]}"] } },
      { "id" : 5, "name" : "b \"quoted\" ]}", "transform" : [1,0,0,1,20,0], "geometry" : ["primitive","rect",3,3],
        "style" : {} } ] },
    { "id" : 6, "name" : "no objects" },
    { "id" : 7, "name" : "empty", "objects" : [ ] } ], "width" : 400, "height" : 300, "next_id" : 8 } } ],
  "korvantile" : 2 }
)";

std::string object_text(int id) {
  return R"({"id":)" + std::to_string(id) + R"(,"name":"o","transform":[1,0,0,1,0,0],)"
         R"("geometry":["primitive","rect",1,1],"style":{}})";
}

TEST(SlicedLoadTest, EveryTextOpensAsItDoesWhole) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"mixed", kMixed},
      {"repeated ids", golden::read_fixture("duplicate_ids.kv")},
      {"counter behind its ids", golden::read_fixture("next_id_low.kv")},
      {"the older single-document form",
       R"({"width":100,"height":100,"next_id":3,"layers":[{"id":1,"name":"L","objects":[)" + object_text(2) + "]}]}"},
      {"an object that does not read", R"({"sheets":[{"name":"A","doc":{"width":1,"height":1,"next_id":1,)"
                                       R"("layers":[{"id":1,"name":"L","objects":[{"id":2}]}]}}]})"},
      {"a repeated objects key", R"({"sheets":[{"name":"A","doc":{"width":1,"height":1,"next_id":9,)"
                                 R"("layers":[{"id":1,"name":"L","objects":[)" + object_text(2) +
                                     R"(],"objects":[)" + object_text(3) + "]}]}}]}"},
      {"a key written with an escape", R"({"sheets":[{"name":"A","doc":{"width":1,"height":1,"next_id":9,)"
                                       R"("layers":[{"id":1,"name":"L","obj\u0065cts":[)" + object_text(2) + "]}]}}]}"},
      {"a fault between objects", R"({"sheets":[{"name":"A","doc":{"width":1,"height":1,"next_id":9,)"
                                  R"("layers":[{"id":1,"name":"L","objects":[)" + object_text(2) + " " +
                                      object_text(3) + "]}]}}]}"},
      {"text after the project", R"({"sheets":[]} x)"},
      {"not JSON", "{\"sheets\":[{"},
      {"no sheets", R"({"korvantile":2,"sheets":[]})"},
      {"a list at the root", "[1,2]"},
  };
  for (const Case& c : cases) {
    Editor whole(100, 100);
    const kv::Status expected = whole.load_json(c.text);
    for (std::size_t budget : {1, 7, 64, 100'000}) {
      Editor sliced(100, 100);
      const Opened got = open_in_slices(sliced, c.text, budget);
      ASSERT_EQ(got.status.ok(), expected.ok()) << c.what << " budget " << budget << ": " << got.status.message();
      EXPECT_FALSE(sliced.loading()) << c.what;
      if (!expected.ok()) {
        EXPECT_EQ(got.status.message(), expected.message()) << c.what << " budget " << budget;
        EXPECT_EQ(sliced.to_json(), Editor(100, 100).to_json()) << c.what << ": a failed load changed the editor";
        continue;
      }
      EXPECT_EQ(sliced.to_json(), whole.to_json()) << c.what << " budget " << budget;
      EXPECT_EQ(sliced.snapshot_text(), whole.snapshot_text()) << c.what << " budget " << budget;
      EXPECT_EQ(sliced.sheet_count(), whole.sheet_count()) << c.what;
      EXPECT_EQ(sliced.active_sheet(), whole.active_sheet()) << c.what;
      EXPECT_EQ(sliced.history_size(), 1u) << c.what;
    }
  }
}

// A large project takes many calls, each of about its budget; the editor
// keeps its own document (and can be edited) until the last one.
TEST(SlicedLoadTest, ALargeProjectOpensAcrossManyCallsAndTheEditorStaysAsItWas) {
  std::string text = R"({"korvantile":2,"active":0,"sheets":[{"name":"A","doc":{"width":500,"height":500,)"
                     R"("next_id":5001,"layers":[{"id":1,"name":"L","objects":[)";
  for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + object_text(i + 2);
  text += "]}]}}]}";
  Editor whole(100, 100);
  ASSERT_TRUE(whole.load_json(text).ok());

  Editor ed(100, 100);
  ASSERT_TRUE(ed.begin_load(text).ok());
  int calls = 0;
  while (true) {
    auto step = ed.continue_load(4096);
    ASSERT_TRUE(step.ok()) << step.message();
    ++calls;
    if (step.value()) break;
    EXPECT_TRUE(ed.loading());
    EXPECT_EQ(ed.document().layers.size(), 0u) << "the project went live before its last slice";
    ASSERT_LT(calls, 10'000);
  }
  // Scanning, then reading and writing each object's text at about 4 KB a call.
  EXPECT_GT(calls, 3 * static_cast<int>(text.size() / 4096) / 2);
  EXPECT_EQ(ed.to_json(), whole.to_json());
  EXPECT_EQ(ed.document().layers.at(0).objects.size(), 2000u);
  // The first undo step is the project; an edit after it undoes to it.
  edit::add_rect(ed.document_mut(), 1, 1, 2, 2);
  ed.commit();
  ASSERT_TRUE(ed.undo());
  EXPECT_EQ(ed.to_json(), whole.to_json());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string pixel_image_object(int id, std::size_t href_bytes) {
  return R"({"id":)" + std::to_string(id) + R"(,"name":"img","transform":[1,0,0,1,0,0],)"
         R"("geometry":["primitive","rect",4,4],"style":{},"image":{"href":"data:image/png;base64,)" +
         std::string(href_bytes, 'A') + R"(","width":4,"height":4}})";
}

// An engine hands another its compact text, whose objects' texts and layer
// openings the first undo step then takes as they stand, where they are
// byte for byte what it writes for them. Where normalising the project
// changes an object, or a piece of the text is not written as the engine
// writes it, that piece is written: the project, its first step and the
// steps after an edit are those of opening the text whole.
TEST(SlicedLoadTest, ACompactTextIsTakenWhereItIsWrittenAsTheEngineWritesIt) {
  Editor source(100, 100);
  ASSERT_TRUE(source.load_json(golden::read_fixture("edit_scene.kv")).ok());
  const std::string ours = source.to_json(false);
  Editor mixed(100, 100);
  ASSERT_TRUE(mixed.load_json(kMixed).ok());
  const std::string grouped = mixed.to_json(false);
  const std::string first_object = R"({"id":2,"name":"r")";
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"the engine's own text", ours},
      {"a group, an empty layer and a second artboard", grouped},
      {"an object whose id repeats another's", replaced(grouped, R"({"id":5,)", R"({"id":4,)")},
      {"a layer whose id repeats another's", replaced(grouped, R"({"id":7,)", R"({"id":3,)")},
      {"an extrusion with the older rotation", replaced(ours, R"("extrude":{"depth":20.0,"shaded":true})",
                                                        R"("extrude":{"depth":20.0,"shaded":true,"legacy_rot_x":12.5})")},
      {"a number written another way", replaced(grouped, R"("width":3.0,)", R"("width":3,)")},
      {"white space in one object", replaced(grouped, R"({"id":4,"name":"a",)", R"({"id":4, "name":"a",)")},
      {"a layer opening written another way", replaced(grouped, R"("name":"G",)", R"("name" :"G",)")},
      {"an embedded image of many bytes",
       replaced(grouped, first_object.substr(0, 7), pixel_image_object(20, 100'000) + "," + first_object.substr(0, 7))},
  };
  for (const Case& c : cases) {
    Editor whole(100, 100);
    ASSERT_TRUE(whole.load_json(c.text).ok()) << c.what;
    for (std::size_t budget : {64, 100'000}) {
      Editor sliced(100, 100);
      const Opened got = open_in_slices(sliced, c.text, budget);
      ASSERT_TRUE(got.status.ok()) << c.what << ": " << got.status.message();
      EXPECT_EQ(sliced.to_json(), whole.to_json()) << c.what << " budget " << budget;
      EXPECT_EQ(sliced.snapshot_text(), whole.snapshot_text()) << c.what << " budget " << budget;
      EXPECT_EQ(sliced.to_json(false), whole.to_json(false)) << c.what << " budget " << budget;
      // An edit of one object, then one of everything (with another object
      // of the text changed in place), each undone.
      Editor again(100, 100);
      ASSERT_TRUE(again.load_json(c.text).ok());
      for (Editor* ed : {&again, &sliced}) {
        const std::uint64_t id = ed->document().layers.front().objects.front().id;
        for (auto& o : ed->document_for(id).layers.front().objects)
          if (o.id == id) o.name = "renamed";
        ed->commit();
        model::Document& doc = ed->document_mut();
        for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer)
          if (!layer->objects.empty()) {
            layer->objects.back().visible = false;
            break;
          }
        edit::add_rect(doc, 1, 1, 2, 2);
        ed->commit();
      }
      EXPECT_EQ(sliced.snapshot_text(), again.snapshot_text()) << c.what << " budget " << budget;
      for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(sliced.undo() && again.undo()) << c.what;
        EXPECT_EQ(sliced.snapshot_text(), again.snapshot_text()) << c.what << " step " << step;
      }
      EXPECT_EQ(sliced.to_json(), whole.to_json()) << c.what << " budget " << budget;
    }
  }
}

TEST(SlicedLoadTest, ACancelledOrReplacedLoadLeavesNothingBehind) {
  Editor ed(100, 100);
  const std::string before = ed.to_json();
  ASSERT_TRUE(ed.begin_load(kMixed).ok());
  ASSERT_TRUE(ed.continue_load(16).ok());
  ed.cancel_load();
  EXPECT_FALSE(ed.loading());
  EXPECT_EQ(ed.to_json(), before);
  EXPECT_FALSE(ed.continue_load(16).ok());

  // A second begin starts over with its own text.
  ASSERT_TRUE(ed.begin_load(kMixed).ok());
  ASSERT_TRUE(ed.continue_load(16).ok());
  const std::string other = golden::read_fixture("next_id_low.kv");
  ASSERT_TRUE(open_in_slices(ed, other, 16).status.ok());
  Editor whole(100, 100);
  ASSERT_TRUE(whole.load_json(other).ok());
  EXPECT_EQ(ed.to_json(), whole.to_json());
}

}  // namespace
