/*
 * Checks the JSON that describes a document's objects for drawing: a single item, the whole list,
 * and the delta answers that hand out only what changed. Tests put each object in a layer of its
 * own and mostly compare exact text, since the output must not vary between builds. The later
 * tests rest on two helpers. One writes the list item by item, as the reference for lists made
 * from kept texts. The other plays a client that applies deltas and rebuilds the whole list,
 * passing the same delivery record on each call.
 */
#include "zarvik-editor/render/render_items.h"

#include <gtest/gtest.h>

#include "golden.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/svg/svgpath.h"

namespace {

model::Object rect(double w, double h) {
  model::Object o;
  o.geometry.value = model::Primitive{model::Primitive::Rect{w, h}};
  return o;
}

std::uint64_t place(editor::Editor& ed, model::Object o, double layer_opacity = 1.0) {
  auto& doc = ed.document_mut();
  // The object takes its id before its layer is made, because the layer draws the next one.
  // Objects placed one after another in a new document therefore get 1, 3, 5 and so on.
  o.id = doc.next_id++;
  // Saved now, because the object is moved into its layer on the next line.
  auto id = o.id;
  model::Layer::from_object(doc, std::move(o)).opacity = layer_opacity;
  return id;
}

TEST(RenderItemsTest, RgbaAlphaIsShortestDecimal) {
  struct Row { model::Color c; const char* text; };
  // Alpha is divided by 255 and written without padding: 204 / 255 gives 0.8, and 255 gives 1
  // rather than 1.0.
  for (auto r : std::vector<Row>{{{1, 2, 3, 255}, "rgba(1, 2, 3, 1)"},
                                 {{0, 0, 0, 204}, "rgba(0, 0, 0, 0.8)"},
                                 {{9, 9, 9, 0}, "rgba(9, 9, 9, 0)"}})
    EXPECT_EQ(render_items::css_rgba(r.c), r.text);
}

TEST(RenderItemsTest, PaintOpacityAndDash) {
  editor::Editor ed(100, 100);
  auto o = rect(10, 5);
  o.name = "box";
  o.opacity = 0.8;
  o.style.fill = model::Fill{{255, 0, 0, 255}};
  o.style.stroke = model::Stroke{{0, 0, 0, 204}, 2, model::StrokeCap::Round, model::StrokeJoin::Bevel, {5}};
  // The layer's 0.5 must not show in the single item, which keeps the object's own 0.8. The list
  // writes 0.8 x 0.5 = 0.4.
  auto id = place(ed, o, 0.5);
  auto item = render_items::object_render_item_json(ed, id);
  ASSERT_TRUE(item.has_value());
  // The raw strings need the delimiter j, because the colour text contains a closing bracket
  // followed by a quote, which would end a plain raw string. The single dash of 5 is written
  // twice.
  EXPECT_EQ(*item,
            R"j({"id":1,"name":"box","transform":[1,0,0,1,0,0],"fill":"rgba(255, 0, 0, 1)",)j"
            R"j("stroke":{"color":"rgba(0, 0, 0, 0.8)","width":2,"cap":"round","join":"bevel","dash":[5,5],"align":"center"},)j"
            R"j("d":"M0,0 L10,0 L10,5 L0,5 L0,0 Z","opacity":0.8})j");
  // The whole list multiplies in the layer's opacity.
  EXPECT_NE(render_items::render_items_json(ed).find("\"opacity\":0.4}"), std::string::npos);
  EXPECT_FALSE(render_items::object_render_item_json(ed, 99).has_value());
}

TEST(RenderItemsTest, HiddenLayersSkippedImagesUnfilledOpenPathsClosed) {
  editor::Editor ed(100, 100);
  auto hidden = rect(1, 1);
  place(ed, hidden);
  // The object itself stays visible; hiding its layer is enough to keep id 1 out of the list.
  ed.document_mut().layers[0].visible = false;
  auto img = rect(4, 3);
  img.style.fill = model::Fill{};
  img.image = model::ImageRef{"data:image/png;base64,AA", 4, 3};
  auto img_id = place(ed, img);
  model::Object open;
  open.style.fill = model::Fill{};
  // An open path is filled as if closed, so the item carries a second outline for the fill that
  // returns to the first anchor. The stroke must not show that extra side.
  open.geometry.value = model::VectorPath{{model::SubPath{{{{0, 0}}, {{10, 0}}, {{10, 10}}}, false}}};
  place(ed, open);
  auto items = render_items::render_items_json(ed);
  EXPECT_EQ(items.find("\"id\":1,"), std::string::npos);
  // Items name an image by the SHA-256 of its href instead of repeating the data; a client asks
  // for the href by that key.
  auto key = sha256::hex_digest("data:image/png;base64,AA");
  EXPECT_NE(items.find(R"j("image":{"key":")j" + key + R"j(","width":4,"height":3})j"), std::string::npos);
  // The image was given a fill above, so a missing fill field shows that images leave it out.
  auto img_item = *render_items::object_render_item_json(ed, img_id);
  EXPECT_EQ(img_item.find("\"fill\""), std::string::npos);
  EXPECT_NE(items.find(R"j("fill_d":"M0,0 L10,0 L10,10 L0,0 Z")j"), std::string::npos);
  EXPECT_EQ(render_items::image_href(ed, key), "data:image/png;base64,AA");
  EXPECT_FALSE(render_items::image_href(ed, "00").has_value());
}

}  // namespace

namespace {

// A scripted session whose project text and render items must come out byte
// for byte the same in every build (the suite also runs as WebAssembly).
TEST(RenderItemsTest, ScriptedSessionOutputIsStable) {
  editor::Editor ed(1152, 1152);
  auto a = rect(100.25, 33.3);
  // A true rotation, as 0.8 and 0.6 squared add up to 1, with fractional offsets to exercise the
  // number formatting.
  a.transform = {0.8, 0.6, -0.6, 0.8, 12.5, 7.125};
  a.opacity = 0.7;
  a.style.fill = model::Fill{{10, 20, 30, 77}};
  a.style.stroke = model::Stroke{{1, 2, 3, 255}, 1.5, model::StrokeCap::Square, model::StrokeJoin::Round, {4, 0.5, 1}};
  place(ed, a, 0.9);
  model::Object e;
  e.geometry.value = model::Primitive{model::Primitive::Ellipse{20.5, 7.75}};
  e.style.stroke = model::Stroke{{0, 0, 0, 255}, 2, {}, {}, {}, model::StrokeAlign::Outside};
  place(ed, e);
  ed.commit();
  ed.add_sheet(300, 200);
  auto img = rect(64, 48);
  img.image = model::ImageRef{"data:image/png;base64,iVBORw0KGgo=", 64, 48};
  place(ed, img);
  ed.commit();
  ed.set_active_sheet(0);
  // Undo followed by redo has to restore the state exactly, or the text below would change.
  ed.undo();
  ed.redo();
  // The list covers the active sheet only, so it is written once for each of the two sheets.
  std::string out = ed.to_json() + render_items::render_items_json(ed);
  ed.set_active_sheet(1);
  out += render_items::render_items_json(ed);
  EXPECT_EQ(out.size(), 7895u);
  // A hash cannot show what differs, so a failure prints the whole text.
  EXPECT_EQ(sha256::hex_digest(out), "a4968cef9235ea9c8fcc46193c9704c9d35d904bd48b1917235d30280dc030a6") << out;
}

}  // namespace

namespace {

using golden::read_fixture;

// Every effect an item can carry, from a saved project; the same bytes in
// the native and the WebAssembly build.
TEST(RenderItemsTest, EffectsProjectMatchesGoldenItems) {
  editor::Editor ed(100, 100);
  ASSERT_TRUE(ed.load_json(read_fixture("render_effects.kv")).ok());
  const std::string golden = read_fixture("render_effects.items.json");
  // Two empty texts would compare equal, so a fixture that reads as empty has to stop the test
  // here.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(render_items::render_items_json(ed), golden);
  // Again: cached line fills and image keys give the same text.
  EXPECT_EQ(render_items::render_items_json(ed), golden);

  auto view = ed.view();
  view.show_3d = true;
  view.cam_tilt = 35.264;
  view.cam_turn = -45;
  ed.set_view(view);
  EXPECT_EQ(render_items::render_items_json(ed), read_fixture("render_effects_3d.items.json"));
}

// Cuts one field's value out of item JSON as raw text, quotes included, or gives an empty text if
// the field is absent. It takes the first match, so in a list it finds the first item that has the
// field. Values must not hold escaped quotes, which this scan does not follow.
std::string field(const std::string& item, const std::string& name) {
  auto at = item.find("\"" + name + "\":");
  if (at == std::string::npos) return "";
  // Skips the name, its two quotes and the colon.
  at += name.size() + 3;
  std::size_t depth = 0, end = at;
  bool in_text = false;
  for (; end < item.size(); ++end) {
    char c = item[end];
    // Brackets and commas inside a text do not count; a colour such as rgba(1, 2, 3, 1) has commas
    // of its own.
    if (in_text) {
      if (c == '"') in_text = false;
      continue;
    }
    if (c == '"') in_text = true;
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      // A closing bracket at depth 0 belongs to the object around the field, so the value was its
      // last one. In {"a":[1,2],"b":3}, a ends at the comma after the list and b at this bracket.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
  }
  return item.substr(at, end - at);
}

TEST(RenderItemsTest, DashListsAreNormalised) {
  struct Row {
    std::vector<double> dash;
    std::string want;
  };
  const double nan = std::nan("");
  // Negative and NaN lengths are dropped, and an odd count is then repeated to make it even: 3,
  // -1, NaN, 1.5, 6 leaves three lengths, written as six. A list with nothing above zero leaves
  // the field out.
  const std::vector<Row> rows = {
      {{}, ""},
      {{0, 0}, ""},
      {{-1, -2}, ""},
      {{5}, "[5,5]"},
      {{4, 2}, "[4,2]"},
      {{3, -1, nan, 1.5, 6}, "[3,1.5,6,3,1.5,6]"},
  };
  for (const auto& r : rows) {
    editor::Editor ed(100, 100);
    auto o = rect(10, 10);
    o.style.stroke = model::Stroke{{0, 0, 0, 255}, 1, {}, {}, r.dash};
    auto item = *render_items::object_render_item_json(ed, place(ed, o));
    EXPECT_EQ(field(item, "dash"), r.want) << item;
  }
}

TEST(RenderItemsTest, ShadowOnlyInTheListAndLineFillInTheObjectsFrame) {
  editor::Editor ed(200, 200);
  auto o = rect(20, 10);
  // Doubled in size and moved, so the checks below can tell the object's own units from artboard
  // pixels.
  o.transform = {2, 0, 0, 2, 50, 50};
  o.shadow = model::ShadowMeta{};
  o.hatch = model::HatchMeta{};
  o.hatch->spacing = 2;
  o.hatch->width = 1;
  o.hatch->color = {9, 8, 7, 255};
  auto id = place(ed, o);
  auto list = render_items::render_items_json(ed);
  // The outline is the 20 x 10 rectangle moved by (6, 6) in the object's own units. Neither the
  // scale of 2 nor the move to (50, 50) is in it.
  EXPECT_EQ(field(list, "shadow"), R"j([{"d":"M6,6 L26,6 L26,16 L6,16 L6,6 Z","fill":"rgba(51, 51, 51, 0.8)"}])j");
  auto one = *render_items::object_render_item_json(ed, id);
  EXPECT_EQ(field(one, "shadow"), "");
  // The strokes keep 1 px on the artboard under a scale of 2.
  auto hatch = field(one, "hatch");
  EXPECT_NE(hatch.find(R"j("color":"rgba(9, 8, 7, 1)","width":0.5})j"), std::string::npos) << hatch;
  // The d value comes with its quotes, which are cut off before the path is parsed.
  auto parsed = svgpath::parse(field(hatch.substr(1), "d").substr(1, field(hatch.substr(1), "d").size() - 2));
  ASSERT_TRUE(parsed.ok());
  auto box = curve::bounding_box(parsed.value());
  ASSERT_TRUE(box.has_value());
  // The lines must be clipped to the outline in the object's own units, 20 wide and 10 high, and
  // not to its doubled size on the artboard.
  EXPECT_GE(box->x0, -1e-9);
  EXPECT_LE(box->x1, 20 + 1e-9);
  EXPECT_LE(box->y1, 10 + 1e-9);
  // Settings that draw nothing leave the field out.
  ed.document_mut().layers[0].objects[0].hatch->spacing = 0.05;
  EXPECT_EQ(field(*render_items::object_render_item_json(ed, id), "hatch"), "");
}

TEST(RenderItemsTest, OpenSubpathsStayInTheAlignedStroke) {
  editor::Editor ed(100, 100);
  model::Object o;
  o.geometry.value = model::VectorPath{{model::SubPath{{{{0, 0}}, {{10, 0}}}, false},
                                        model::SubPath{{{{20, 0}}, {{30, 0}}, {{30, 10}}, {{20, 10}}}, true}}};
  o.style.stroke = model::Stroke{{0, 0, 0, 255}, 2, {}, model::StrokeJoin::Miter, {}, model::StrokeAlign::Inside};
  auto item = *render_items::object_render_item_json(ed, place(ed, o));
  // The closed square from 20 to 30 moves in by half the stroke width of 2, to 21 and 29. An open
  // line has no inside, so it is added after the square with its path unchanged.
  EXPECT_EQ(field(item, "stroke_d"), R"("M21,1 L29,1 L29,9 L21,9 L21,1 Z M0,0 L10,0")");
}

TEST(RenderItemsTest, ThreeDViewOrdersByDepthAndProjects) {
  editor::Editor ed(400, 400);
  auto low = rect(10, 10);
  low.transform = {1, 0, 0, 1, 0, 300};
  auto high = rect(10, 10);
  auto solid = rect(10, 10);
  solid.transform = {1, 0, 0, 1, 100, 300};
  solid.style.fill = model::Fill{{100, 100, 100, 255}};
  solid.extrude = model::ExtrudeMeta{};
  auto high_id = place(ed, high);
  auto low_id = place(ed, low);
  auto solid_id = place(ed, solid);
  // Collects the ids in list order by looking for an opening brace followed by the id field. It
  // skips the 6 characters of that mark and reads up to the comma.
  auto ids = [&] {
    std::string s = render_items::render_items_json(ed), out;
    for (std::size_t at = s.find("{\"id\":"); at != std::string::npos; at = s.find("{\"id\":", at + 1))
      out += s.substr(at + 6, s.find(',', at) - at - 6) + " ";
    return out;
  };
  // Flat, and 3-D at tilt 0 and turn 0: document order, plain transforms.
  auto view = ed.view();
  EXPECT_EQ(ids(), "1 3 5 ");
  // Turning on the 3-D view alone changes nothing: at no tilt and no turn the items stay flat and
  // have no faces.
  view.show_3d = true;
  ed.set_view(view);
  EXPECT_EQ(ids(), "1 3 5 ");
  EXPECT_EQ(render_items::render_items_json(ed).find("faces"), std::string::npos);
  // Tilted 60 degrees about a pinned pivot: lower objects lie farther away.
  view.cam_tilt = 60;
  // A fixed pivot makes the projected numbers predictable. The object at y = 0 lands at 100 + (0 -
  // 100) x cos(60) = 50, and its height scale is 0.5, each with the rounding error shown below.
  view.cam_pivot = std::array<double, 2>{0, 100};
  ed.set_view(view);
  EXPECT_EQ(ids(), "3 5 1 ");
  auto items = render_items::render_items_json(ed);
  EXPECT_NE(items.find(R"({"id":1,"name":"","transform":[1,0,0,0.5000000000000001,0,49.999999999999986])"),
            std::string::npos)
      << items;
  // The extruded object keeps its transform and paints its faces.
  EXPECT_NE(items.find(R"({"id":5,"name":"","transform":[1,0,0,1,100,300],"fill")"), std::string::npos);
  EXPECT_NE(items.find("\"faces\":[{\"d\":"), std::string::npos);
  // The single item is never projected.
  auto one = *render_items::object_render_item_json(ed, low_id);
  // Object 3 is squeezed in the list, yet asked for alone it still has its plain transform.
  EXPECT_EQ(field(one, "transform"), "[1,0,0,1,0,300]");
  EXPECT_EQ(field(*render_items::object_render_item_json(ed, solid_id), "faces"), "");
  (void)high_id;
}

TEST(RenderItemsTest, LayerOpacityIsNotClampedAndImageKeysAreStable) {
  editor::Editor ed(100, 100);
  auto o = rect(4, 4);
  o.opacity = 0.25;
  // A layer opacity of 2 is above the usual range on purpose: 0.25 x 2 = 0.5 shows that it is
  // multiplied as it stands, while the single item ignores it.
  auto id = place(ed, o, 2.0);
  EXPECT_EQ(field(render_items::render_items_json(ed), "opacity"), "0.5");
  EXPECT_EQ(field(*render_items::object_render_item_json(ed, id), "opacity"), "0.25");
  std::string href = "data:image/png;base64," + std::string(100000, 'Q');
  // Asked twice, so that an answer kept from the first call is checked as well as a newly computed
  // one.
  EXPECT_EQ(render_items::image_key(href), sha256::hex_digest(href));
  EXPECT_EQ(render_items::image_key(href), sha256::hex_digest(href));
  // Same length and ending, one byte changed in the middle: its own key.
  std::string edited = href;
  edited[50000] = 'R';
  EXPECT_EQ(render_items::image_key(edited), sha256::hex_digest(edited));
}

}  // namespace

namespace {

TEST(RenderItemsTest, ShadowBesideFacesLiesOnTheProjectedArtboard) {
  editor::Editor ed(100, 100);
  auto o = rect(10, 10);
  o.style.fill = model::Fill{{1, 1, 1, 255}};
  o.extrude = model::ExtrudeMeta{};
  o.shadow = model::ShadowMeta{};  // moved by (6, 6)
  place(ed, o);
  auto view = ed.view();
  view.show_3d = true;
  // With the pivot at the origin and a tilt of 60 degrees, heights are halved: the shadow's 6 to
  // 16 becomes 3 to 8, while its x range stays 6 to 16.
  view.cam_tilt = 60;
  view.cam_pivot = std::array<double, 2>{0, 0};
  ed.set_view(view);
  auto item = render_items::render_items_json(ed);
  ASSERT_NE(item.find("\"faces\":"), std::string::npos);
  // The shadow is a list of objects; the next lines cut out the first outline between its quotes,
  // 5 characters after the start of the d field.
  auto shadow = field(item.substr(1), "shadow");
  auto d_at = shadow.find("\"d\":\"") + 5;
  auto parsed = svgpath::parse(shadow.substr(d_at, shadow.find('"', d_at) - d_at));
  ASSERT_TRUE(parsed.ok()) << shadow;
  auto box = *curve::bounding_box(parsed.value());
  // Squeezed to cos(60) about the pivot, as the flat items are.
  EXPECT_NEAR(box.x0, 6, 1e-9);
  EXPECT_NEAR(box.x1, 16, 1e-9);
  EXPECT_NEAR(box.y0, 3, 1e-9);
  EXPECT_NEAR(box.y1, 8, 1e-9);
}

}  // namespace

namespace {

// The list as written without any kept texts.
std::string written_afresh(const editor::Editor& ed) {
  // Items go in document order with no regard to the view, so this is the reference for the flat
  // view only. Tests that turn on the 3-D view compare with render_items_json instead.
  std::string out = "[";
  bool first = true;
  for (const auto& layer : ed.document().layers) {
    // Hidden layers and hidden objects are both left out, as the whole list does. The comma
    // depends on the first item written, not on the first object met.
    if (!layer.visible) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible) continue;
      if (!first) out += ',';
      first = false;
      render_items::write_item(out, o, {layer.opacity, true, nullptr});
    }
  }
  return out + "]";
}

// A reader of the delta answers: it keeps each item's text and the order,
// and puts the whole list together as render_items_json writes it.
struct DeltaReader {
  // Handed to each delta call, which updates it. It must stay paired with the items and order
  // below, since later answers leave out what it says was already delivered.
  render_items::DeliveredItems delivered;
  std::map<std::uint64_t, std::string> items;
  std::vector<std::uint64_t> order;
  std::size_t last_changed = 0;

  // The top-level elements of a JSON array text.
  static std::vector<std::string> elements(std::string_view text) {
    std::vector<std::string> out;
    int depth = 0;
    bool in_string = false, escaped = false;
    // Starts after the opening bracket. Text between commas at depth 1 becomes one element, so
    // [{"a":1},2] gives {"a":1} and 2.
    std::size_t from = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        // Object names may hold quotes and backslashes. A character after a backslash is skipped,
        // so an escaped quote does not end the string.
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == '"') in_string = false;
        continue;
      }
      if (c == '"') in_string = true;
      else if (c == '[' || c == '{') ++depth;
      else if (c == ']' || c == '}') {
        // The bracket that brings the depth back to 0 closes the array and ends its last element.
        if (--depth == 0) out.emplace_back(text.substr(from, i - from));
      } else if (c == ',' && depth == 1) {
        out.emplace_back(text.substr(from, i - from));
        from = i + 1;
      }
    }
    return out;
  }
  static std::vector<std::uint64_t> ids(std::string_view list) {
    std::vector<std::uint64_t> out;
    // An empty array would otherwise give one empty element, which stoull cannot turn into a
    // number and would throw on.
    if (list == "[]") return out;
    for (const auto& e : elements(list)) out.push_back(std::stoull(e));
    return out;
  }
  static std::uint64_t id_of(std::string_view item) {
    const auto at = item.find("\"id\":") + 5;
    return std::stoull(std::string(item.substr(at, item.find(',', at) - at)));
  }

  // Applies one answer (whole or a part); true when it completes the list.
  bool take(const std::string& answer) {
    // The first element is the head, with the order, the removed ids and sometimes a done flag;
    // the rest are the items handed over. A head such as {"order":[3,5,7],"removed":[1]} keeps
    // three ids and drops one.
    auto parts = elements(answer);
    const std::string& head = parts.at(0);
    const auto order_at = head.find("\"order\":") + 8;
    const auto removed_at = head.find(",\"removed\":");
    const auto done_at = head.find(",\"done\":");
    // Without a done flag the removed list ends just before the head's closing brace.
    const std::size_t removed_end = done_at == std::string::npos ? head.size() - 1 : done_at;
    const std::string order_text = head.substr(order_at, removed_at - order_at);
    // A null order means that the order already held still stands.
    if (order_text != "null") order = ids(order_text);
    // Removals are applied before new texts are stored, so an id named in both would keep its new
    // text.
    for (auto id : ids(head.substr(removed_at + 11, removed_end - removed_at - 11))) items.erase(id);
    // Added up rather than set, because a list may arrive in several parts.
    last_changed += parts.size() - 1;
    for (std::size_t i = 1; i < parts.size(); ++i) items[id_of(parts[i])] = parts[i];
    // An answer without the flag is a whole one and completes the list at once; a part completes
    // it only when the flag is true.
    return done_at == std::string::npos || head.substr(done_at) == ",\"done\":true}";
  }

  std::string apply(const editor::Editor& ed) {
    last_changed = 0;
    take(render_items::render_items_delta_json(ed, delivered));
    return held();
  }

  // Asks for parts of `most` objects until one completes the list, calling
  // `between` after each part that does not; counts the parts.
  std::string apply_in_parts(const editor::Editor& ed, std::size_t most, const std::function<void()>& between = {}) {
    last_changed = 0;
    part_count = 0;
    for (;;) {
      ++part_count;
      // Each part goes through the same delivery record, which is how the next call knows where to
      // go on. The callback is not run after the last part.
      if (take(render_items::render_items_delta_part_json(ed, delivered, most))) return held();
      if (between) between();
    }
  }
  std::size_t part_count = 0;

  std::string held() const {
    std::string out = "[";
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i) out += ',';
      // Throws if the order names an object whose text was never handed over, so a gap in the
      // answers fails the test.
      out += items.at(order[i]);
    }
    return out + "]";
  }
};

// Every edit through the mutable document shows in the next list, however
// small: kept item texts are only reused for bitwise-equal inputs.
TEST(RenderItemsTest, KeptItemsNeverOutliveAnEdit) {
  editor::Editor ed(200, 200);
  auto a = rect(10, 10);
  a.style.fill = model::Fill{{1, 2, 3, 255}};
  a.style.stroke = model::Stroke{{0, 0, 0, 255}, 1};
  a.shadow = model::ShadowMeta{};
  a.hatch = model::HatchMeta{};
  place(ed, a);
  model::Object p;
  p.geometry.value = model::VectorPath{{model::SubPath{{{{0, 0}}, {{10, 0}}, {{5, 8}}}, true}}};
  place(ed, p);
  // Moved without a line fill: its kept text is reused with the new transform.
  auto c = rect(6, 4);
  c.style.fill = model::Fill{{4, 5, 6, 255}};
  c.style.stroke = model::Stroke{{0, 0, 0, 255}, 2, {}, model::StrokeJoin::Miter, {1, 1}, model::StrokeAlign::Outside};
  c.shadow = model::ShadowMeta{};
  place(ed, c);
  // Each layer holds one object, so the layer's index names it. Going through document_mut each
  // time makes every edit look like one from a caller that does not say what it changed.
  auto obj = [&](std::size_t i) -> model::Object& { return ed.document_mut().layers[i].objects[0]; };
  using Edit = std::function<void()>;
  // The edits build on each other and their order matters: show undoes hide, the image text needs
  // the image set just before, and remove comes last because it drops the layer that earlier rows
  // edit. Minus zero equals zero under ==, and NaN does not even equal itself, so these rows fail
  // unless inputs are compared bit by bit.
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"nothing", [] {}},
      {"move", [&] { obj(0).transform[4] = 3; }},
      {"move the path", [&] { obj(1).transform[4] = 2.5; }},
      {"turn the path", [&] { obj(1).transform = {0, 1, -1, 0, 7, -0.0}; }},
      {"a transform with no number", [&] { obj(1).transform[0] = std::nan(""); }},
      {"a name that reads like a field", [&] { obj(1).name = "\",\"transform\":[9]\\"; }},
      {"move after the rename", [&] { obj(1).transform = {1, 0, 0, 1, 1e21, 4}; }},
      {"move the outlined one", [&] { obj(2).transform[5] = 8; }},
      {"move and recolour at once", [&] {
         obj(2).transform[4] = 5;
         obj(2).style.fill->color.r = 9;
       }},
      {"move and change the shadow at once", [&] {
         obj(2).transform[4] = 6;
         obj(2).shadow->kind.value = model::ShadowKind::Drop{1, 2};
       }},
      {"move and widen the stroke at once", [&] {
         obj(2).transform[4] = 7;
         obj(2).style.stroke->width = 3;
       }},
      {"zero to minus zero", [&] { obj(0).transform[5] = -0.0; }},
      {"an anchor to minus zero", [&] { std::get<model::VectorPath>(obj(1).geometry.value).subpaths[0].anchors[0].point.x = -0.0; }},
      {"a handle", [&] { std::get<model::VectorPath>(obj(1).geometry.value).subpaths[0].anchors[1].handle_out = model::Point{12, 3}; }},
      {"fill alpha", [&] { obj(0).style.fill->color.a = 254; }},
      {"dash", [&] { obj(0).style.stroke->dash = {2}; }},
      {"shadow kind", [&] { obj(0).shadow->kind.value = model::ShadowKind::Block{3, 4}; }},
      {"hatch spacing", [&] { obj(0).hatch->spacing = 3; }},
      {"voronoi seed", [&] { obj(0).hatch->voronoi.rng_seed = 7; }},
      {"move the line-filled one off its lines", [&] { obj(0).transform = {1, 0, 0, 1, 4.3, 1.7}; }},
      {"name", [&] { obj(1).name = "renamed"; }},
      {"opacity", [&] { obj(1).opacity = 0.5; }},
      {"layer opacity", [&] { ed.document_mut().layers[1].opacity = 0.25; }},
      {"move and fade the layer at once", [&] {
         obj(1).transform[4] = 0;
         ed.document_mut().layers[1].opacity = 0.5;
       }},
      {"primitive size", [&] { obj(0).geometry.value = model::Primitive{model::Primitive::Rect{10, 11}}; }},
      {"hide", [&] { obj(0).visible = false; }},
      {"show", [&] { obj(0).visible = true; }},
      {"profile", [&] { obj(0).stroke_profile = model::StrokeProfile{{{0, 0.5, 4}}}; }},
      {"image", [&] { obj(1).image = model::ImageRef{"data:,x", 1, 1}; }},
      {"image text", [&] { obj(1).image->href = "data:,y"; }},
      {"remove", [&] { ed.document_mut().layers.pop_back(); }},
  };
  // A delta reader asked after each edit, between the whole lists, holds the same list.
  DeltaReader reader;
  // The whole list and the delta are asked for in turn, twice. The second round finds nothing
  // edited, so it checks the reuse of kept texts and that the reader is sent no item again.
  for (const auto& [what, edit] : edits) {
    edit();
    EXPECT_EQ(render_items::render_items_json(ed), written_afresh(ed)) << what;
    EXPECT_EQ(reader.apply(ed), written_afresh(ed)) << what << ", delta";
    EXPECT_EQ(render_items::render_items_json(ed), written_afresh(ed)) << what << ", again";
    EXPECT_EQ(reader.apply(ed), written_afresh(ed)) << what << ", delta again";
    EXPECT_EQ(reader.last_changed, 0u) << what << ": nothing is handed twice";
  }
  // Two editors drawn in turn keep their own texts.
  editor::Editor other(50, 50);
  auto b = rect(4, 4);
  // The other editor's object gets the same id as the first editor's, so texts kept by id alone
  // would be mixed up in the rounds below.
  b.id = 1;
  other.document_mut().next_id = 1;
  place(other, b);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(render_items::render_items_json(other), written_afresh(other));
    EXPECT_EQ(render_items::render_items_json(ed), written_afresh(ed));
  }
}

TEST(RenderItemsTest, DeltaHandsOnlyWhatChanged) {
  editor::Editor ed(200, 200);
  // Objects 1, 3, 5 and 7 (each layer takes the id after its object's).
  for (int i = 0; i < 4; ++i) {
    auto o = rect(10, 10);
    o.transform[4] = i * 20;
    place(ed, o);
  }
  auto obj = [&](std::size_t i) -> model::Object& { return ed.document_mut().layers[i].objects[0]; };
  DeltaReader reader;
  EXPECT_EQ(reader.apply(ed), written_afresh(ed));
  // Nothing has been delivered yet, so the first answer hands over all four objects.
  EXPECT_EQ(reader.last_changed, 4u);
  struct Row {
    const char* what;
    std::function<void()> edit;
    std::size_t changed;
    const char* head;
  };
  // Rows run one after another on the same document. Hiding an object or swapping layers changes
  // the order but no item text, so nothing is handed over; an object shown again was removed from
  // the reader and has to be sent anew.
  const std::vector<Row> rows = {
      {"nothing", [] {}, 0, R"([{"order":null,"removed":[]}])"},
      {"one moved", [&] { obj(1).transform[5] = 3; }, 1, nullptr},
      {"one recoloured", [&] { obj(2).style.fill = model::Fill{{1, 2, 3, 255}}; }, 1, nullptr},
      {"one hidden", [&] { obj(0).visible = false; }, 0, R"([{"order":[3,5,7],"removed":[1]}])"},
      {"shown again", [&] { obj(0).visible = true; }, 1, nullptr},
      {"two layers swapped", [&] { std::swap(ed.document_mut().layers[2], ed.document_mut().layers[3]); }, 0,
       R"([{"order":[1,3,7,5],"removed":[]}])"},
  };
  for (const auto& r : rows) {
    r.edit();
    // The reader's record moves on when the answer is applied. This copy keeps the state from
    // before, so the same question can be asked again and its exact text compared.
    const auto before = reader.delivered;
    EXPECT_EQ(reader.apply(ed), written_afresh(ed)) << r.what;
    EXPECT_EQ(reader.last_changed, r.changed) << r.what;
    if (r.head) {
      render_items::DeliveredItems again = before;
      EXPECT_EQ(render_items::render_items_delta_json(ed, again), r.head) << r.what;
    }
  }
  // A new reader is handed everything.
  DeltaReader fresh;
  EXPECT_EQ(fresh.apply(ed), written_afresh(ed));
  EXPECT_EQ(fresh.last_changed, 4u);
}

// Edits that name their object are answered from the change record; mixed
// with every other change (shown and hidden objects, the stack, the 3-D
// view), a reader that applies the answers still holds the whole list.
TEST(RenderItemsTest, DeltaAfterNamedObjectEditsKeepsTheWholeList) {
  editor::Editor ed(200, 200);
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 6; ++i) {
    auto o = rect(10, 10);
    o.transform[4] = i * 20;
    o.style.fill = model::Fill{{10, 20, 30, 255}};
    ids.push_back(place(ed, o));
  }
  DeltaReader reader;
  EXPECT_EQ(reader.apply(ed), written_afresh(ed));
  auto named = [&](std::size_t i) -> model::Object& {
    // Asking for the document by object id is what names the edited object. The object is then
    // looked up by id, because a later row swaps two layers.
    model::Document& doc = ed.document_for(ids[i]);
    for (auto& layer : doc.layers)
      for (auto& o : layer.objects)
        if (o.id == ids[i]) return o;
    // Marks the test as failed but goes on, since a reference still has to be returned.
    ADD_FAILURE() << "no object " << ids[i];
    return doc.layers[0].objects[0];
  };
  struct Row {
    const char* what;
    std::function<void()> edit;
    std::size_t changed;
  };
  // The count is of item texts handed over. Naming an object without changing its value counts 0,
  // and so does recolouring one while it is hidden. Switching the 3-D view on or off changes all
  // six.
  const std::vector<Row> rows = {
      {"one recoloured", [&] { named(1).style.fill = model::Fill{{200, 0, 0, 255}}; }, 1},
      {"two moved", [&] { named(2).transform[5] = 7; named(4).transform[4] = 3; }, 2},
      {"the same value again", [&] { named(2).transform[5] = 7; }, 0},
      {"one hidden", [&] { named(3).visible = false; }, 0},
      {"shown again", [&] { named(3).visible = true; }, 1},
      {"recoloured while hidden", [&] { named(0).visible = false; named(0).style.fill.reset(); }, 0},
      {"shown", [&] { named(0).visible = true; }, 1},
      {"the 3-D view", [&] {
         auto v = ed.view();
         v.show_3d = true;
         v.cam_tilt = 30;
         ed.set_view(v);
       }, 6},
      {"an edit in it", [&] { named(5).opacity = 0.5; }, 1},
      {"the flat view again", [&] { ed.set_view(model::ViewSettings::defaults()); }, 6},
      {"an edit after it", [&] { named(5).opacity = 0.25; }, 1},
      {"the stack", [&] { std::swap(ed.document_mut().layers[0], ed.document_mut().layers[5]); }, 0},
      {"an unknown id", [&] { ed.document_for(999); }, 0},
  };
  for (const auto& r : rows) {
    r.edit();
    // The list from the editor is the reference here, because some rows use the 3-D view, where
    // the items are projected.
    EXPECT_EQ(reader.apply(ed), render_items::render_items_json(ed)) << r.what;
    EXPECT_EQ(reader.last_changed, r.changed) << r.what;
  }
}

// A list handed in parts, however small, holds what one whole answer does;
// a change between parts (of an object, the stack or the 3-D view) begins
// the list again, and a whole answer asked in between ends the parts, with
// the reader still holding the whole list. Later answers are narrowed again.
TEST(RenderItemsTest, DeltaInPartsHoldsTheWholeList) {
  struct Row {
    const char* what;
    std::size_t most;
    // What happens after the first part: 0 nothing, 1 an object recoloured,
    // 2 two layers swapped and one hidden, 3 the 3-D view, 4 a whole answer.
    int between;
    std::size_t parts;
  };
  // A part covers a number of the list's objects, changed or not: seven at three a part take 3, 3
  // and 1. A change after the first part of two starts again, so 1 + 4 = 5 parts, or 1 + 3 = 4
  // when one object has been hidden and six are left.
  const std::vector<Row> rows = {
      {"one object a part", 1, 0, 7},
      {"three a part", 3, 0, 3},
      {"all in one", 1000, 0, 1},
      {"none asked counts as one", 0, 0, 7},
      {"an object recoloured", 2, 1, 5},
      {"the stack changed", 2, 2, 4},
      {"the 3-D view", 2, 3, 5},
      {"a whole answer in between", 2, 4, 5},
  };
  for (const auto& r : rows) {
    editor::Editor ed(200, 200);
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 7; ++i) {
      // Widths and blues differ from object to object, so an item held under the wrong id would
      // show.
      auto o = rect(10 + i, 10);
      o.transform[4] = i * 20;
      o.style.fill = model::Fill{{10, 20, static_cast<std::uint8_t>(30 + i), 255}};
      ids.push_back(place(ed, o));
    }
    DeltaReader reader;
    int calls = 0;
    const std::string got = reader.apply_in_parts(ed, r.most, [&] {
      // The change is made after the first part only. Made after each one, it would start the list
      // again every time and the loop might never end.
      if (calls++) return;
      if (r.between == 1) ed.document_mut().layers[5].objects[0].style.fill = model::Fill{{1, 2, 3, 255}};
      if (r.between == 2) {
        std::swap(ed.document_mut().layers[0], ed.document_mut().layers[6]);
        ed.document_mut().layers[1].visible = false;
      }
      if (r.between == 3) {
        auto v = ed.view();
        v.show_3d = true;
        v.cam_turn = 20;
        ed.set_view(v);
      }
      if (r.between == 4) {
        ed.document_mut().layers[4].objects[0].transform[5] = 9;
        // The whole answer goes to the same reader and record that the parts use, so both must
        // still agree when the next part is asked for.
        reader.take(render_items::render_items_delta_json(ed, reader.delivered));
      }
    });
    EXPECT_EQ(got, render_items::render_items_json(ed)) << r.what;
    EXPECT_EQ(reader.part_count, r.parts) << r.what;
    // The next answers look at the changed objects alone, as after a whole one.
    if (r.between != 3) {
      // The swapped layers are the first and the last, so layer 2 still holds ids[2] in each of
      // these rows.
      ed.document_for(ids[2]).layers[2].objects[0].transform[5] = 4;
      EXPECT_EQ(reader.apply(ed), render_items::render_items_json(ed)) << r.what << ", then an edit";
      EXPECT_EQ(reader.last_changed, 1u) << r.what << ", then an edit";
    }
    // Once everything is delivered a further question hands over nothing, whichever way the list
    // was first received.
    EXPECT_EQ(reader.apply(ed), render_items::render_items_json(ed)) << r.what << ", then nothing";
    EXPECT_EQ(reader.last_changed, 0u) << r.what << ", then nothing";
  }
}

}  // namespace
