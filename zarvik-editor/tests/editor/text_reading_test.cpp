// The compact project text taken in slices: the slices joined are the
// compact text byte for byte, whatever their size, and a reading gives the
// text as it stood when it began, however the project is edited meanwhile.
#include "zarvik-editor/editor/text_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/editor/editor.h"

namespace text_reading_test {

using editor::Editor;

void add_squares(Editor& ed, int count) {
  for (int i = 0; i < count; ++i) edit::add_rect(ed.document_mut(), 3.0 * i, 2.0 * i, 10, 12);
}

// Three artboards (names that JSON escapes), the middle one live with a
// large embedded image among squares, and the process record on.
Editor project() {
  Editor ed(1152, 1152);
  ed.set_journal_enabled(true);
  add_squares(ed, 40);
  ed.commit();
  ed.rename_sheet(0, "Front \"A\" \xc3\xa9\xf0\x9f\x98\x80");
  ed.add_sheet(800, 600);
  std::string href = "data:image/png;base64,";
  for (int i = 0; href.size() < 300000; ++i) href += static_cast<char>('A' + i % 26);
  edit::add_image(ed.document_mut(), 10, 10, 400, 300, href, model::Origin{});
  add_squares(ed, 25);
  ed.commit();
  ed.add_sheet(500, 500);
  add_squares(ed, 3);
  ed.commit();
  ed.set_active_sheet(1);
  return ed;
}

std::string read_all(editor::TextReading& r, std::size_t slice) {
  std::string out;
  for (std::string s = r.next(slice); !s.empty(); s = r.next(slice)) {
    EXPECT_LE(s.size(), std::max<std::size_t>(slice, 1));
    out += s;
  }
  return out;
}

TEST(TextReading, SlicesJoinedAreTheCompactText) {
  Editor ed = project();
  const std::string whole = ed.to_json(false);
  ASSERT_GT(whole.size(), 300000u);
  ASSERT_NE(whole.find("\"sheets\":[{\"name\":\"Front \\\"A\\\""), std::string::npos) << whole.substr(0, 400);
  for (std::size_t slice : {0u, 1u, 7u, 4096u, 65536u, 1u << 20}) {
    editor::TextReading r = ed.read_text();
    EXPECT_EQ(r.size(), whole.size());
    EXPECT_EQ(read_all(r, slice), whole) << "slices of " << slice;
    EXPECT_TRUE(r.done());
    EXPECT_EQ(r.read(), whole.size());
    EXPECT_EQ(r.next(100), "");
  }
}

TEST(TextReading, GivesTheTextAsItStoodWhenItBegan) {
  Editor ed = project();
  const std::string before = ed.to_json(false);
  editor::TextReading r = ed.read_text();
  std::string got = r.next(1000);
  // Moves committed step by step turn the pieces the reading holds into
  // differences from the newer texts; artboards come and go.
  for (int step = 0; step < 4; ++step) {
    for (auto& layer : ed.document_mut().layers)
      for (auto& o : layer.objects) o.transform[4] += 0.5;
    ed.commit();
    got += r.next(50000);
  }
  ed.rename_sheet(0, "Back");
  ed.set_active_sheet(0);
  ed.remove_sheet(2);
  got += read_all(r, 4096);
  EXPECT_EQ(got, before);
  EXPECT_NE(ed.to_json(false), before);
  // A new reading gives the new text.
  editor::TextReading again = ed.read_text();
  EXPECT_EQ(read_all(again, 1 << 16), ed.to_json(false));
}

TEST(TextReading, AnEmptyProjectIsOneShortSlice) {
  Editor ed(100, 100);
  editor::TextReading r = ed.read_text();
  const std::string whole = ed.to_json(false);
  EXPECT_EQ(r.next(1 << 20), whole);
  EXPECT_TRUE(r.done());
  EXPECT_EQ(r.next(1 << 20), "");
}

}  // namespace text_reading_test
