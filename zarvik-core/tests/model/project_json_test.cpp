// Reading and writing whole project texts: the reader's sentences, defaults,
// the two forms of the file and the writer's layout.
#include "zarvik-core/model/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>
#include <string>

namespace {

using model::Project;

// Wraps one object record into the smallest project around it.
std::string project_with_object(const std::string& object) {
  // The tail closes, in order, the objects array, the layer, the layers array, the document, the
  // sheet, the sheets array and the root. The root `sheets` key selects the current form, so the
  // object is read in its place and no layer splitting takes part. Keys such as the layer's
  // `visible` are left out and take their defaults.
  return R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"layers":[{"id":1,"name":"l","objects":[)" +
         object + "]}],\"next_id\":2}}]}";
}

// An object with the required keys, then `extra` (which starts with a comma).
std::string object_with(const std::string& extra) {
  // These five keys are the required ones. The text stops before the closing brace, which is why
  // `extra` has to bring its own leading comma, and why an empty `extra` still gives a complete
  // object.
  return R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{})" +
         extra + "}";
}

std::string with_geometry(const std::string& geometry) {
  // The geometry comes after the other four required keys, so a fault inside it is met when the
  // rest of the object has already been read. The message then speaks of the geometry and not of a
  // missing key.
  return project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"style":{},"geometry":)" +
                             geometry + "}");
}

// The empty `sheets` array makes this the current form. A wrong value in the added key is then
// reported for that key, whereas without `sheets` the text would be read as a document and could
// fail on a missing `width` instead.
std::string with_root_key(const std::string& key_and_value) { return "{\"sheets\":[]," + key_and_value + "}"; }

// The sentence without its position, after checking the position is there.
std::string message_of(const std::string& text) {
  // The results "(loaded)" and "(no position) ..." match no expected sentence, so a text that
  // loads by mistake, or a message without its position, shows up as an ordinary mismatch with a
  // readable reason.
  auto r = Project::from_json(text);
  if (r.ok()) return "(loaded)";
  static const std::regex position(" at line [0-9]+ column [0-9]+$");
  std::smatch m;
  // The match results hold iterators into this string, so it must outlive the search and the
  // position(0) call below. Searching a temporary string would leave them pointing at freed
  // memory, and the standard library deletes that overload.
  const std::string& msg = r.message();
  if (!std::regex_search(msg, m, position)) return "(no position) " + msg;
  return msg.substr(0, static_cast<std::size_t>(m.position(0)));
}

// Loads a text that is expected to be valid. The check is an EXPECT because ASSERT needs a
// function returning void; on failure the message and the text are printed and the caller goes on
// with a default project.
Project load(const std::string& text) {
  auto r = Project::from_json(text);
  EXPECT_TRUE(r.ok()) << r.message() << "\n" << text;
  return r.ok() ? std::move(r).value() : Project{};
}

// The at() calls throw when a level is empty, for example after a failed load, and the test then
// fails instead of reading past the end. The reference points into `p`, so the project must be
// kept in a variable for as long as the object is used.
const model::Object& first_object(const Project& p) { return p.sheets.at(0).doc.layers.at(0).objects.at(0); }

std::string read_fixture(const std::string& name) {
  // Binary mode keeps the bytes as they are on disk; text mode would change line ends on Windows
  // and with them the text handed to the reader.
  std::FILE* f = std::fopen((std::string(KV_FIXTURES) + "/" + name).c_str(), "rb");
  EXPECT_NE(f, nullptr) << name;
  std::string text;
  // The EXPECT above records the failure but does not stop the function, and fread on a null file
  // is undefined, so an empty text goes back to the caller instead.
  if (!f) return text;
  char buf[4096];
  // Appending by count keeps a short last block exact and would also keep NUL bytes, since the
  // buffer is not terminated. The loop ends when fread returns 0, which stands for the end of the
  // file as well as for a read error.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// The brackets are balanced and the innermost array is empty: a depth of 3 gives [[[]]]. The depth
// is therefore exactly the number of levels added to whatever surrounds the text.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A geometry is held whole before it is read, so its foreign keys count
// towards the nesting limit.
std::string legacy_with_deep_geometry(int depth) {
  // There is no `sheets` key, so this is read in the document form. Root, layers array, layer,
  // objects array and object are levels one to five and the geometry is the sixth, which puts the
  // innermost array at level 6 + depth. The key `x` belongs to no geometry.
  return R"({"width":1,"height":1,"next_id":1,"layers":[{"id":1,"name":"l","objects":[{"id":1,"name":"o",)"
         R"("transform":[1,0,0,1,0,0],"style":{},"geometry":{"type":"path","subpaths":[],"x":)" +
         nested_arrays(depth) + "}}]}]}";
}

// Each row pairs a text with the full sentence it must fail with, because wording, quoting and the
// order of listed variants are all part of what is checked. The position is cut off by message_of;
// ReaderPositions covers it.
TEST(ProjectJson, ReaderSentences) {
  struct Row {
    std::string text;
    std::string message;
  };
  const std::string obj_ok = object_with("");
  // Tags at the front of an array are not counted in the lengths: ["primitive","star",5] has
  // length 1 of the 3 elements a star needs, and ["path",[],3] has length 2 where 1 is allowed.
  // Too many elements are reported as a length for buffered values such as geometry, but as
  // trailing characters for values read straight from the text, such as colours, transforms and
  // plots.
  const Row rows[] = {
      // Geometry is buffered: extra elements count against the record.
      {with_geometry(R"({"type":"path","subpaths":[{"anchors":[{"point":[3,4,5]}]}]})"),
       "invalid length 3, expected 2 elements in sequence"},
      {with_geometry(R"({"type":"path","subpaths":[{"anchors":[{"point":[3]}]}]})"),
       "invalid length 1, expected struct Point with 2 elements"},
      {with_geometry(R"({"type":"path","subpaths":[{"anchors":[[]]}]})"),
       "invalid length 0, expected struct Anchor with 3 elements"},
      {with_geometry(R"({"type":"path","subpaths":[{"anchors":[],"closed":null}]})"),
       "invalid type: null, expected a boolean"},
      {with_geometry(R"({"type":"path"})"), "missing field `subpaths`"},
      {with_geometry(R"({"subpaths":[]})"), "missing field `type`"},
      {with_geometry("null"), "invalid type: null, expected internally tagged enum Geometry"},
      {with_geometry(R"({"type":"primitive","kind":7,"width":1,"height":2})"),
       "invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {with_geometry(R"({"type":"primitive","kind":"Rect","width":1,"height":2})"),
       "unknown variant `Rect`, expected one of `rect`, `rounded_rect`, `ellipse`, `line`, `polygon`, `star`, `arrow`"},
      {with_geometry(R"({"type":"primitive","width":1})"), "missing field `kind`"},
      {with_geometry(R"({"type":"primitive","kind":"arrow","head_width":1})"), "missing field `length`"},
      {with_geometry(R"(["primitive","star",5])"),
       "invalid length 1, expected struct variant Primitive::Star with 3 elements"},
      // Colours are read straight from the text.
      {project_with_object(object_with(R"(,"hatch":{"color":[1,2,3,4,5]})")), "trailing characters"},
      {project_with_object(object_with(R"(,"hatch":{"color":{"r":1,"g":2,"b":3}})")), "missing field `a`"},
      {project_with_object(object_with(R"(,"hatch":{"color":{"r":1,"a":2}})")), "missing field `g`"},
      {project_with_object(object_with(R"(,"hatch":{"color":"#ff0000"})")),
       "invalid type: string \"#ff0000\", expected struct Color"},
      {project_with_object(object_with(R"(,"hatch":{"color":[1,2,3]})")),
       "invalid length 3, expected struct Color with 4 elements"},
      {project_with_object(object_with(R"(,"hatch":{"color":[255.0,0,0,0]})")),
       "invalid type: floating point `255.0`, expected u8"},
      {with_geometry(R"({"type":"primitive","kind":"polygon","sides":5.0,"radius":1})"),
       "invalid type: floating point `5.0`, expected u32"},
      {with_geometry(R"(["path",[],3])"), "invalid length 2, expected 1 element in sequence"},
      // A primitive's tags first, as written, then one of them again.
      {with_geometry(R"({"type":"primitive","kind":"rect","width":1,"height":2,"type":"path"})"),
       "duplicate field `type`"},
      {with_geometry(R"({"type":"primitive","kind":"rect","width":1,"height":2,"kind":"rect"})"),
       "duplicate field `kind`"},
      {with_geometry(R"({"type":"primitive","kind":"rect","width":"1","height":2,"x":[,]})"), "expected value"},
      {with_geometry(R"({"type":"primitive","kind":"rect","width":"1","height":2})"),
       "invalid type: string \"1\", expected f64"},
      {with_geometry(R"({"type":"path","subpaths":[{"anchors":[{"point":{"x":1}}]}]})"), "missing field `y`"},
      {R"({"sheets":[],"active":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"sheets":[],"active":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {project_with_object(object_with(R"(,"hatch":{"color":[256,0,0,0]})")),
       "invalid value: integer `256`, expected u8"},
      {project_with_object(object_with(R"(,"hatch":{"color":[-1,0,0,0]})")),
       "invalid value: integer `-1`, expected u8"},
      // Objects.
      {project_with_object(R"({"id":1,"transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]}})"),
       "missing field `name`"},
      {project_with_object(R"([1,"o",[1,0,0,1,0,0],{"type":"path","subpaths":[]}])"),
       "invalid length 4, expected struct Object with 16 elements"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0],"geometry":{"type":"path","subpaths":[]},"style":{}})"),
       "invalid length 5, expected an array of length 6"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0,0],"geometry":{"type":"path","subpaths":[]},"style":{}})"),
       "trailing characters"},
      {project_with_object(R"({"id":-1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{}})"),
       "invalid value: integer `-1`, expected u64"},
      {project_with_object(object_with(R"(,"opacity":1,"opacity":2)")), "duplicate field `opacity`"},
      {project_with_object(object_with(R"(,"visible":null)")), "invalid type: null, expected a boolean"},
      {project_with_object("5"), "invalid type: integer `5`, expected struct Object"},
      // Style records.
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{"stroke":{"color":[0,0,0,255]}}})"),
       "missing field `width`"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{"stroke":[[0,0,0,255]]}})"),
       "invalid length 1, expected struct Stroke with 6 elements"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{"fill":[]}})"),
       "invalid length 0, expected struct Fill with 1 element"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{"stroke":{"color":[0,0,0,255],"width":1,"cap":"Round"}}})"),
       "unknown variant `Round`, expected one of `butt`, `round`, `square`"},
      {project_with_object(R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":{"type":"path","subpaths":[]},"style":{"stroke":{"color":[0,0,0,255],"width":1,"cap":null}}})"),
       "expected value"},
      {project_with_object(object_with(R"(,"stroke_profile":{"stops":[{"subpath":0,"width":1}]})")),
       "missing field `t`"},
      {project_with_object(object_with(R"(,"stroke_profile":{"stops":[{"subpath":1.5,"t":0,"width":1}]})")),
       "invalid type: floating point `1.5`, expected u64"},
      // Attachments.
      {project_with_object(object_with(R"(,"plot":{"head":256})")), "invalid value: integer `256`, expected u8"},
      {project_with_object(object_with(R"(,"plot":{"role":null})")), "expected value"},
      {project_with_object(object_with(R"(,"plot":["draw",1,1,1,1,1])")), "trailing characters"},
      {project_with_object(object_with(R"(,"plot":{"role":"Cut"})")),
       "unknown variant `Cut`, expected one of `cut`, `draw`, `ignore`"},
      {project_with_object(object_with(R"(,"image":["a",1])")),
       "invalid length 2, expected struct ImageRef with 3 elements"},
      {project_with_object(object_with(R"(,"image":{"href":"a","width":1})")), "missing field `height`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":{"type":"drop","dx":3}})")), "missing field `dy`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":{"type":"cast","skew_deg":30,"length":1}})")),
       "missing field `mirror`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":[]})")), "missing field `type`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":{"dx":1,"dy":1}})")), "missing field `type`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":"drop"})")),
       "invalid type: string \"drop\", expected internally tagged enum ShadowKind"},
      {project_with_object(object_with(R"(,"shadow":{"kind":{"type":"3d"}})")),
       "unknown variant `3d`, expected one of `drop`, `block`, `cast`"},
      {project_with_object(object_with(R"(,"shadow":{"kind":["drop",1]})")),
       "invalid length 1, expected struct variant ShadowKind::Drop with 2 elements"},
      // Hatch.
      {project_with_object(object_with(R"(,"hatch":{"voronoi":null})")),
       "invalid type: null, expected struct VoronoiMeta"},
      {project_with_object(object_with(R"(,"hatch":{"pattern":"Lines"})")),
       "unknown variant `Lines`, expected one of `lines`, `cross`, `triangle`, `wave`, `voronoi`, `concentric`, `continuous`"},
      {project_with_object(object_with(R"(,"hatch":{"voronoi":{"draw":"centers"}})")),
       "unknown variant `centers`, expected `cells` or `centres`"},
      {project_with_object(object_with(R"(,"hatch":{"voronoi":{"seeds":-1}})")),
       "invalid value: integer `-1`, expected u32"},
      {project_with_object(object_with(R"(,"hatch":{"spacing":1,"spacing":2})")), "duplicate field `spacing`"},
      {project_with_object(object_with(R"(,"hatch":"lines")")),
       "invalid type: string \"lines\", expected struct HatchMeta"},
      // Origin.
      {project_with_object(object_with(R"(,"origin":{"kind":"imported"})")), "missing field `format`"},
      {project_with_object(object_with(R"(,"origin":{"kind":"drawn"})")), "missing field `tool`"},
      {project_with_object(object_with(R"(,"origin":{"kind":"library","id":"x"})")), "missing field `title`"},
      {project_with_object(object_with(R"(,"origin":{"tool":"pen"})")), "missing field `kind`"},
      {project_with_object(object_with(R"(,"origin":{"kind":"Drawn","tool":"pen"})")),
       "unknown variant `Drawn`, expected one of `drawn`, `text`, `imported`, `traced`, `library`, `image`"},
      {project_with_object(object_with(R"(,"origin":"drawn")")),
       "invalid type: string \"drawn\", expected internally tagged enum Origin"},
      {project_with_object(object_with(R"(,"origin":{"kind":5})")),
       "invalid type: integer `5`, expected variant identifier"},
      {project_with_object(object_with(R"(,"origin":{"kind":"text","kind":"text"})")), "duplicate field `kind`"},
      {project_with_object(object_with(R"(,"origin":["drawn"])")),
       "invalid length 0, expected struct variant Origin::Drawn with 1 element"},
      // Text.
      {project_with_object(object_with(R"(,"text":{"family":"f"})")), "missing field `content`"},
      {project_with_object(object_with(R"(,"text":["a","f"])")),
       "invalid length 2, expected struct TextMeta with 13 elements"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"weight":70000})")),
       "invalid value: integer `70000`, expected u16"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"tracking":null})")),
       "invalid type: null, expected f64"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"layout":{"type":"arc","radius":100,"sweep_deg":90}})")),
       "missing field `align`"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"layout":{}})")),
       "missing field `type`"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"layout":{"type":"Arc"}})")),
       "unknown variant `Arc`, expected one of `straight`, `arc`, `path`"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp","style":"flag"}})")),
       "missing field `bend`"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp"}})")),
       "missing field `style`"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp","style":7,"bend":1}})")),
       "invalid type: integer `7`, expected string or map"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp","style":{},"bend":1}})")),
       "invalid value: map, expected map with a single key"},
      {project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"envelope"}})")),
       "unknown variant `envelope`, expected one of `none`, `warp`, `shape`"},
      // Containers.
      {R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"layers":[[]],"next_id":1}}]})",
       "invalid length 0, expected struct Layer with 7 elements"},
      {R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"layers":[{"id":1,"name":"a","name":"b"}],"next_id":1}}]})",
       "duplicate field `name`"},
      {R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"layers":[],"next_id":12.0}}]})",
       "invalid type: floating point `12.0`, expected u64"},
      {R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"layers":[]}}]})", "missing field `next_id`"},
      {R"({"sheets":null})", "invalid type: null, expected a sequence"},
      {R"({"sheets":5})", "invalid type: integer `5`, expected a sequence"},
      {R"({"sheets":[5]})", "invalid type: integer `5`, expected struct Sheet"},
      {R"({"sheets":[],})", "trailing comma"},
      {R"({"sheets":[]} x)", "missing field `width`"},
      {"", "EOF while parsing a value"},
      {"hello", "expected value"},
      {"trux", "expected ident"},
      {"[1,2", "EOF while parsing a list"},
      {R"({"width":1})", "missing field `height`"},
      {R"({"active":1})", "missing field `width`"},
      // Settings and journal.
      {with_root_key(R"("view":{"cam_pivot":{"x":1,"y":2}})"), "invalid type: map, expected an array of length 2"},
      {with_root_key(R"("view":{"cam_pivot":[1]})"), "invalid length 1, expected an array of length 2"},
      {with_root_key(R"("view":{"cam_pivot":[1,2,3]})"), "trailing characters"},
      {with_root_key(R"("view":{"show_grid":1})"), "invalid type: integer `1`, expected a boolean"},
      {with_root_key(R"("view":[false,false,false,true,false,0,0,null,"lines",1,[],0])"), "trailing characters"},
      {with_root_key(R"("view":{"guides":[{"pos":1}]})"), "missing field `kind`"},
      {with_root_key(R"("view":{"guides":[{"kind":"x","pos":1}]})"), "unknown variant `x`, expected one of `h`, `v`, `line`"},
      {with_root_key(R"("view":{"guides":[{"kind":"line","a":[0,0]}]})"), "missing field `b`"},
      {with_root_key(R"("settings":{"reg_marks":null})"), "invalid type: null, expected struct RegMarkSettings"},
      {with_root_key(R"("settings":{"unit":5})"), "invalid type: integer `5`, expected a string"},
      {with_root_key(R"("journal":{"version":4294967296})"), "invalid value: integer `4294967296`, expected u32"},
      {with_root_key(R"("journal":{"version":1.5})"), "invalid type: floating point `1.5`, expected u32"},
      {with_root_key(R"("journal":{"entries":[[0,"edit",0,0,0,0,0,0]]})"),
       "invalid length 9, expected struct Entry with 11 elements"},
      {with_root_key(R"("journal":{"entries":[{"seq":0,"kind":"Undo","at":0,"sheet":0,"objects":0,"added":0,"removed":0,"changed":0,"doc":"","hash":""}]})"),
       "unknown variant `Undo`, expected one of `start`, `edit`, `undo`, `redo`, `stop`"},
      {with_root_key(R"("journal":{"entries":[{"seq":0,"kind":"edit","at":0,"sheet":0,"objects":0,"added":0,"removed":0,"changed":0,"hash":""}]})"),
       "missing field `doc`"},
      {with_root_key(R"("journal":{"entries":[{"kind":"edit","at":0,"sheet":0,"objects":0,"added":0,"removed":0,"changed":0,"doc":""}]})"),
       "missing field `seq`"},
      {with_root_key(R"("journal":{"entries":[{"seq":0,"kind":5,"at":0,"sheet":0,"objects":0,"added":0,"removed":0,"changed":0,"doc":"","hash":""}]})"),
       "expected value"},
      {with_root_key(R"("journal":{"frames":[[0,"h"]]})"), "invalid length 2, expected struct Frame with 3 elements"},
      {with_root_key(R"("journal":{"frames":[{"seq":0,"entry":"h"}]})"), "missing field `image`"},
      // Nesting: the root object is the first level, the geometry the sixth.
      {legacy_with_deep_geometry(123), "recursion limit exceeded"},
      {with_root_key("\"deep\":" + nested_arrays(128)), "recursion limit exceeded"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the printed text tells which row it
  // was, since the loop itself gives no index.
  for (const auto& r : rows) EXPECT_EQ(message_of(r.text), r.message) << r.text;
}

TEST(ProjectJson, ReaderPositions) {
  // Nothing has been read from an empty text, so the column is still 0.
  EXPECT_EQ(Project::from_json("").message(), "EOF while parsing a value at line 1 column 0");
  // Lines count from 1 and the newline starts the column count afresh. In the second line the
  // closing brace is the seventh character, so the fault is placed on the brace that follows the
  // comma and not on the comma.
  EXPECT_EQ(Project::from_json("{\"sheets\":[],\n\"x\":1,}").message(), "trailing comma at line 2 column 7");
}

// The counterpart of ReaderSentences: unusual texts that must be accepted. Several sit right
// beside a refused row, so a change that tightens or loosens the reader tends to break one table
// or the other.
TEST(ProjectJson, ValuesThatRead) {
  // The first two rows reach level 128, the deepest that reads: 1 + 127 for the root key and 6 +
  // 122 for the geometry. One more level is refused in ReaderSentences. The geometry rows show
  // that the tag may stand anywhere and that keys of the other geometry type are skipped unread,
  // so "width":"x" does no harm in a path. A variant without data may also be written as a map
  // from its name to null.
  const std::string rows[] = {
      with_root_key("\"deep\":" + nested_arrays(127)),
      legacy_with_deep_geometry(122),
      with_root_key(R"("view":[true])"),
      with_root_key(R"("settings":["mm"],"journal":[])"),
      with_root_key(R"("journal":{"entries":[{"seq":0,"kind":{"undo":null},"at":0,"sheet":0,"objects":0,"added":0,"removed":0,"changed":0,"doc":"","hash":"","note":{"a":[1]}}]})"),
      project_with_object(object_with(R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp","style":{"flag":null},"bend":1}})")),
      project_with_object(object_with(R"(,"plot":[],"extrude":[],"shadow":[],"hatch":[],"stroke_profile":[],"image":null)")),
      project_with_object(R"([1,"o",[1,0,0,1,0,0],{"type":"path","subpaths":[]},{}])"),
      with_geometry(R"({"subpaths":[],"type":"path","kind":"rect","width":"x"})"),
      with_geometry(R"({"type":"path","subpaths":[],"kind":"rect","width":"x"})"),
      with_geometry(R"({"type":"primitive","kind":"rect","width":1,"height":2,"subpaths":5})"),
      with_geometry(R"({"width":1,"height":2,"kind":"rect","type":"primitive","subpaths":5})"),
      with_geometry(R"(["path",[[[[[1,2],null,[3,4]]],true]]])"),
      "{\"sheets\":[]} \t\r\n",
  };
  // The second parse belongs to the failure message and runs only when the check fails.
  for (const auto& text : rows) EXPECT_TRUE(Project::from_json(text).ok()) << Project::from_json(text).message();
}

TEST(ProjectJson, ContainersInArrayForm) {
  // Records may be written as arrays, with fields in their fixed order and missing ones at the end
  // filled by defaults. A sheet is name and document; a document is width, height, background,
  // layers and next_id; a layer is id, name, visible, locked, opacity, is_group and objects.
  // Changing the order of fields would therefore change the meaning of such texts.
  Project p = load(R"({"sheets":[["s",[1,2,null,[[7,"A"],[8,"B",false,true,0.5,true,[]]],9]]],)"
                   R"("settings":["mm",[true,"l9",2]],"view":[],"journal":[2,true]})");
  const auto& doc = p.sheets.at(0).doc;
  EXPECT_EQ(p.sheets[0].name, "s");
  EXPECT_EQ(doc.width, 1.0);
  EXPECT_EQ(doc.height, 2.0);
  EXPECT_FALSE(doc.background);
  EXPECT_EQ(doc.next_id, 9u);
  // Both layers have no objects and are still kept. The step that drops empty layers belongs to
  // the document form and is not applied to a text with sheets.
  ASSERT_EQ(doc.layers.size(), 2u);
  EXPECT_EQ(doc.layers[0].id, 7u);
  EXPECT_EQ(doc.layers[0].name, "A");
  EXPECT_TRUE(doc.layers[0].visible);
  EXPECT_EQ(doc.layers[0].opacity, 1.0);
  EXPECT_FALSE(doc.layers[1].visible);
  EXPECT_TRUE(doc.layers[1].locked);
  EXPECT_EQ(doc.layers[1].opacity, 0.5);
  EXPECT_TRUE(doc.layers[1].is_group);
  EXPECT_EQ(p.settings.unit, "mm");
  EXPECT_TRUE(p.settings.reg_marks.enabled);
  EXPECT_EQ(p.settings.reg_marks.shape, "l9");
  EXPECT_EQ(p.settings.reg_marks.offset, 2.0);
  // The reg_marks array stops after enabled, shape and offset, so thickness is the first field to
  // fall back to its default.
  EXPECT_EQ(p.settings.reg_marks.thickness, 1.0);
  EXPECT_EQ(p.view, model::ViewSettings::defaults());
  EXPECT_EQ(p.journal.version, 2u);
  EXPECT_TRUE(p.journal.enabled);
  EXPECT_EQ(p.journal.frame_every, 20u);

  // Two elements set seeds and rng_seed; relax and clip_to_shape are past the end of the array and
  // take the defaults 2 and true.
  Project h = load(project_with_object(object_with(R"(,"hatch":{"voronoi":[5,3]})")));
  const auto& v = first_object(h).hatch->voronoi;
  EXPECT_EQ(v.seeds, 5u);
  EXPECT_EQ(v.rng_seed, 3u);
  EXPECT_EQ(v.relax, 2u);
  EXPECT_TRUE(v.clip_to_shape);
}

// A project without sheets receives one, so code that goes on to the active sheet has something to
// point at.
TEST(ProjectJson, EmptySheetsLoadAsTheDefaultArtboard) {
  // Both numbers are corrected on load. An active index of 5 lies beyond the single sheet and
  // becomes 0, and the stored 7 gives way to 2, the number the writer also puts into new projects.
  Project p = load(R"({"sheets":[],"active":5,"korvantile":7})");
  ASSERT_EQ(p.sheets.size(), 1u);
  EXPECT_EQ(p.sheets[0].name, "Artboard 1");
  EXPECT_EQ(p.sheets[0].doc.width, 1000.0);
  EXPECT_EQ(p.sheets[0].doc.height, 800.0);
  // The sheet that is filled in has a white background, unlike a document whose `background` key
  // is absent, which loads with none.
  EXPECT_EQ(p.sheets[0].doc.background, model::kWhite);
  EXPECT_EQ(p.sheets[0].doc.next_id, 1u);
  EXPECT_EQ(p.active, 0u);
  EXPECT_EQ(p.korvantile, 2u);
  EXPECT_EQ(p.journal.version, 1u);
  EXPECT_EQ(p.journal.frame_every, 20u);
  EXPECT_FALSE(p.journal.enabled);
}

TEST(ProjectJson, NewProjectIsWrittenInFull) {
  model::Document doc;
  doc.width = 1000;
  doc.height = 800;
  doc.background = model::kWhite;
  doc.next_id = 1;
  // The literal fixes key order, two-space indentation, empty arrays as [] and the absence of a
  // final newline. Floating point values keep a decimal part even when whole, as in 1000.0, while
  // integers such as next_id do not. The journal has no `frames` key because there are no frames;
  // JournalIsCarriedThrough shows it when there are.
  const char* want = R"({
  "korvantile": 2,
  "active": 0,
  "view": {
    "show_grid": false,
    "snap_to_grid": false,
    "snap_to_guides": false,
    "snap_to_centers": true,
    "show_3d": false,
    "cam_tilt": 0.0,
    "cam_turn": 0.0,
    "cam_pivot": null,
    "grid_style": "lines",
    "grid_factor": 1.0,
    "guides": []
  },
  "settings": {
    "unit": "in",
    "reg_marks": {
      "enabled": false,
      "shape": "l20",
      "offset": 10.0,
      "thickness": 1.0,
      "origin": "bottom_right",
      "placement": "objects",
      "swap_dims": false,
      "fsize_source": "mark_rect",
      "marker_orient": "f180"
    },
    "show_margins": true
  },
  "journal": {
    "version": 1,
    "enabled": false,
    "entries": [],
    "frame_every": 20
  },
  "sheets": [
    {
      "name": "Artboard 1",
      "doc": {
        "width": 1000.0,
        "height": 800.0,
        "background": {
          "r": 255,
          "g": 255,
          "b": 255,
          "a": 255
        },
        "layers": [],
        "next_id": 1
      }
    }
  ]
})";
  EXPECT_EQ(Project::from_document(doc).to_json_pretty().value(), want);
  // Loading an empty sheets array must give the same text as building the project from a blank
  // document, so the two sets of defaults cannot drift apart unnoticed.
  EXPECT_EQ(load(R"({"sheets":[]})").to_json_pretty().value(), want);
  // The compact form carries the same keys in the same order and differs in white space alone.
  EXPECT_EQ(Project::from_document(doc).to_json_compact().value(),
            R"({"korvantile":2,"active":0,"view":{"show_grid":false,"snap_to_grid":false,"snap_to_guides":false,)"
            R"("snap_to_centers":true,"show_3d":false,"cam_tilt":0.0,"cam_turn":0.0,"cam_pivot":null,"grid_style":"lines",)"
            R"("grid_factor":1.0,"guides":[]},"settings":{"unit":"in","reg_marks":{"enabled":false,"shape":"l20",)"
            R"("offset":10.0,"thickness":1.0,"origin":"bottom_right","placement":"objects","swap_dims":false,)"
            R"("fsize_source":"mark_rect","marker_orient":"f180"},"show_margins":true},"journal":{"version":1,)"
            R"("enabled":false,"entries":[],"frame_every":20},"sheets":[{"name":"Artboard 1","doc":{"width":1000.0,)"
            R"("height":800.0,"background":{"r":255,"g":255,"b":255,"a":255},"layers":[],"next_id":1}}]})");
}

TEST(ProjectJson, AnObjectWithOnlyRequiredKeysIsWrittenWithAllSixteen) {
  // `selected` is not a key of an object. The reader skips it without an error, and since it is
  // not stored, the last check of this test finds no trace of it in the output.
  Project p = load(project_with_object(object_with(R"(,"selected":true)")));
  const auto& o = first_object(p);
  EXPECT_TRUE(o.visible);
  EXPECT_FALSE(o.locked);
  EXPECT_EQ(o.opacity, 1.0);
  EXPECT_FALSE(o.text || o.image || o.plot || o.stroke_profile || o.extrude || o.shadow || o.hatch || o.origin);
  const std::string text = p.to_json_compact().value();
  // The expected text runs from the opening to the closing brace of the object, so an added,
  // missing or moved key breaks the match. Absent attachments are written as null, not left out,
  // and whole numbers in the transform gain a decimal part.
  EXPECT_NE(text.find(R"({"id":1,"name":"o","transform":[1.0,0.0,0.0,1.0,0.0,0.0],)"
                      R"("geometry":{"type":"path","subpaths":[]},"style":{"fill":null,"stroke":null},)"
                      R"("visible":true,"locked":false,"text":null,"image":null,"plot":null,"stroke_profile":null,)"
                      R"("extrude":null,"shadow":null,"hatch":null,"opacity":1.0,"origin":null})"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("selected"), std::string::npos);
}

// The compact text of the first object's `key` value.
std::string written(const std::string& object_extra, const std::string& key) {
  const std::string text = load(project_with_object(object_with(object_extra))).to_json_compact().value();
  const std::string marker = "\"" + key + "\":";
  // The search starts at the first "objects" key because settings and view are written before the
  // sheets and share some names: reg_marks has an `origin` of its own, which would otherwise be
  // found first. The marker ends with a colon, so a string value equal to the key, such as
  // "kind":"text", is passed over. If "objects" is missing, the start is npos and the result is
  // npos too.
  auto at = text.find(marker, text.find("\"objects\""));
  if (at == std::string::npos) return "(missing) " + text;
  at += marker.size();
  // The value runs to the matching close (or the next comma at depth 0).
  int depth = 0;
  // Scans one character at a time and leaves `end` just past the value. Brackets raise and lower
  // the depth, so commas inside a nested object or array do not end it.
  std::size_t end = at;
  bool in_string = false;
  for (; end < text.size(); ++end) {
    char c = text[end];
    // Inside a string, brackets and commas are plain characters and must not touch the depth.
    if (in_string) {
      // Skips the character after a backslash, so an escaped quote does not end the string early.
      if (c == '\\') ++end;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') ++depth;
    else if (c == '}' || c == ']') {
      // A closing bracket at depth 0 belongs to the surrounding object, which happens when the key
      // is its last one. For "origin":{"kind":"text"}} the first closing brace brings the depth
      // back to 0 and the second one stops the scan, leaving {"kind":"text"}.
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) break;
  }
  return text.substr(at, end - at);
}

TEST(ProjectJson, AttachmentsAreWrittenWithEveryKey) {
  struct Row {
    std::string extra, key, want;
  };
  // A hatch without `voronoi` gets the default record with rng_seed 1, but an empty `voronoi`
  // record is filled field by field and gets rng_seed 0. The tag is written first wherever it
  // stood in the input, keys of another variant are dropped, as with `dx` in a cast shadow, and
  // the legacy rotation of an extrude is left out. The key "kind" finds the shadow's kind because
  // the path geometry before it has none.
  const Row rows[] = {
      {R"(,"stroke_profile":{"stops":[[1,0.5,2]]})", "stroke_profile", R"({"stops":[{"subpath":1,"t":0.5,"width":2.0}]})"},
      {R"(,"shadow":{"kind":{"type":"cast","skew_deg":30,"length":1,"mirror":false,"dx":1}})", "kind",
       R"({"type":"cast","skew_deg":30.0,"length":1.0,"mirror":false})"},
      {R"(,"hatch":{})", "hatch",
       R"({"pattern":"lines","spacing":6.0,"angle_deg":0.0,"color":{"r":0,"g":0,"b":0,"a":255},"width":1.0,)"
       R"("role":"draw","head":null,"voronoi":{"seeds":120,"rng_seed":1,"relax":2,"min_size":0.0,"max_size":0.0,)"
       R"("round":0.0,"gap":0.0,"clip_to_shape":true,"draw":"cells"}})"},
      {R"(,"hatch":{"voronoi":{}})", "hatch",
       R"({"pattern":"lines","spacing":6.0,"angle_deg":0.0,"color":{"r":0,"g":0,"b":0,"a":255},"width":1.0,)"
       R"("role":"draw","head":null,"voronoi":{"seeds":120,"rng_seed":0,"relax":2,"min_size":0.0,"max_size":0.0,)"
       R"("round":0.0,"gap":0.0,"clip_to_shape":true,"draw":"cells"}})"},
      {R"(,"hatch":["cross",1,2,[1,2,3,4],5,"cut",7])", "hatch",
       R"({"pattern":"cross","spacing":1.0,"angle_deg":2.0,"color":{"r":1,"g":2,"b":3,"a":4},"width":5.0,)"
       R"("role":"cut","head":7,"voronoi":{"seeds":120,"rng_seed":1,"relax":2,"min_size":0.0,"max_size":0.0,)"
       R"("round":0.0,"gap":0.0,"clip_to_shape":true,"draw":"cells"}})"},
      {R"(,"plot":{})", "plot", R"({"role":"cut","head":null,"force":null,"speed":null,"passes":null})"},
      {R"(,"plot":["draw",2,10.5])", "plot", R"({"role":"draw","head":2,"force":10.5,"speed":null,"passes":null})"},
      {R"(,"extrude":{"legacy_rot_x":-0.0})", "extrude", R"({"depth":24.0,"shaded":true})"},
      {R"(,"shadow":{})", "shadow",
       R"({"kind":{"type":"drop","dx":6.0,"dy":6.0},"color":{"r":51,"g":51,"b":51,"a":204},"expand":0.0,"round":0.0})"},
      {R"(,"shadow":{"kind":["block",4,4]})", "kind", R"({"type":"block","dx":4.0,"dy":4.0})"},
      {R"(,"stroke_profile":{})", "stroke_profile", R"({"stops":[]})"},
      {R"(,"image":["u",1,2])", "image", R"({"href":"u","width":1.0,"height":2.0})"},
      {R"(,"origin":{"kind":"text","tool":"pen"})", "origin", R"({"kind":"text"})"},
      {R"(,"origin":{"source":"a.svg","format":"svg","kind":"imported"})", "origin",
       R"({"kind":"imported","format":"svg","source":"a.svg","hash":null})"},
      {R"(,"origin":["library","Sun",null,"h"])", "origin", R"({"kind":"library","title":"Sun","id":null,"hash":"h"})"},
      {R"(,"origin":{"kind":"image","source":null})", "origin", R"({"kind":"image","source":null,"hash":null})"},
      {R"(,"text":{"content":"a","family":"f","size":1})", "text",
       R"({"content":"a","family":"f","size":1.0,"weight":400,"italic":false,"tracking":0.0,"kerning":[],)"
       R"("leading":null,"align":"left","layout":{"type":"straight"},"width":100.0,"slant":0.0,"distort":{"type":"none"}})"},
      {R"(,"text":{"content":"a","family":"f","size":1,"layout":["arc",120,180,"center"]})", "layout",
       R"({"type":"arc","radius":120.0,"sweep_deg":180.0,"align":"center","flip":false,"offset":0.0})"},
      {R"(,"text":{"content":"a","family":"f","size":1,"layout":{"type":"straight","radius":4}})", "layout",
       R"({"type":"straight"})"},
      {R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"warp","style":"flag","bend":30}})", "distort",
       R"({"type":"warp","style":"flag","bend":30.0,"horizontal":0.0,"vertical":0.0})"},
      {R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"none","style":"flag","bend":30}})", "distort",
       R"({"type":"none"})"},
      {R"(,"text":{"content":"a","family":"f","size":1,"distort":{"type":"shape","d":"M0 0"}})", "distort",
       R"({"type":"shape","d":"M0 0","margin":0.0})"},
  };
  // Here `key` may name a value inside the attachment, such as `layout` or `distort`, which keeps
  // the expected text down to the part under test.
  for (const auto& r : rows) EXPECT_EQ(written(r.extra, r.key), r.want) << r.extra;
}

TEST(ProjectJson, StyleIsWrittenWithEveryKey) {
  struct Row {
    std::string style, want;
  };
  // Input order does not matter for the output: colour, width, cap, join, dash and align come out
  // in that order whichever way they went in. The second row fills the last four from defaults,
  // and the third gives the cap as a map with a null value and the fill as a one-element array.
  const Row rows[] = {
      {R"({})", R"({"fill":null,"stroke":null})"},
      {R"({"fill":null,"stroke":[[1,2,3,4],2]})",
       R"({"fill":null,"stroke":{"color":{"r":1,"g":2,"b":3,"a":4},"width":2.0,"cap":"butt","join":"miter","dash":[],"align":"center"}})"},
      {R"({"stroke":{"width":1,"color":{"a":4,"b":3,"g":2,"r":1},"cap":{"round":null},"dash":[3,1],"align":"inside"},"fill":[[9,9,9,9]]})",
       R"({"fill":{"color":{"r":9,"g":9,"b":9,"a":9}},"stroke":{"color":{"r":1,"g":2,"b":3,"a":4},"width":1.0,"cap":"round","join":"miter","dash":[3.0,1.0],"align":"inside"}})"},
  };
  for (const auto& r : rows) {
    const std::string text = load(project_with_object(
        R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":)" + r.style + "}"))
                                 .to_json_compact()
                                 .value();
    // The comma after the style is part of the match, as `visible` follows it in the output.
    EXPECT_NE(text.find("\"style\":" + r.want + ","), std::string::npos) << r.style << "\n" << text;
  }
}

TEST(ProjectJson, GeometryIsWrittenAsFlatObjects) {
  struct Row {
    std::string geometry, want;
  };
  // A kind may be given by its index, counted from 0 in the order the reader lists the names, so 6
  // is arrow and 5 is star. In ["primitive",5,5,10,4] the first 5 is therefore the kind and the
  // second the number of points. A polygon with 0 sides passes through unchanged, so the reader
  // puts no lower bound on the count.
  const Row rows[] = {
      {R"(["primitive","rect",10,20])", R"({"type":"primitive","kind":"rect","width":10.0,"height":20.0})"},
      {R"({"kind":6,"type":"primitive","length":1,"shaft_width":2,"head_length":3,"head_width":4,"head_angle":5})",
       R"({"type":"primitive","kind":"arrow","length":1.0,"shaft_width":2.0,"head_length":3.0,"head_width":4.0,"head_angle":5.0})"},
      {R"({"type":"primitive","kind":"line","start":[1,2],"end":{"y":4,"x":3}})",
       R"({"type":"primitive","kind":"line","start":{"x":1.0,"y":2.0},"end":{"x":3.0,"y":4.0}})"},
      {R"({"type":"primitive","kind":"polygon","sides":0,"radius":9})",
       R"({"type":"primitive","kind":"polygon","sides":0,"radius":9.0})"},
      {R"(["primitive",5,5,10,4])", R"({"type":"primitive","kind":"star","points":5,"outer":10.0,"inner":4.0})"},
      {R"(["path",[]])", R"({"type":"path","subpaths":[]})"},
      {R"({"subpaths":[[[{"point":[1,2],"handle_in":null}]]],"type":"path"})",
       R"({"type":"path","subpaths":[{"anchors":[{"point":{"x":1.0,"y":2.0},"handle_in":null,"handle_out":null}],"closed":false}]})"},
  };
  for (const auto& r : rows) {
    const std::string text = load(with_geometry(r.geometry)).to_json_compact().value();
    EXPECT_NE(text.find("\"geometry\":" + r.want + ","), std::string::npos) << r.geometry << "\n" << text;
  }
}

// A value of the right type that makes no sense is replaced by its default, so the project still
// opens. A value of the wrong type, such as a number for the unit, is an error instead, as
// ReaderSentences shows.
TEST(ProjectJson, SettingsAreCorrectedOnLoad) {
  // The guides hold the same vertical line twice, once as an array and once as a record with a
  // foreign key. The valid marker_orient r90 stands among wrong neighbours to show that correction
  // works per field and does not reset the whole record.
  Project p = load(with_root_key(
      R"("view":{"grid_style":"Dots","grid_factor":-2,"guides":[["v",50],{"kind":"v","pos":50,"extra":1}],"cam_pivot":[120,80]},)"
      R"("settings":{"unit":"cm","reg_marks":{"shape":"L20","placement":"centre","marker_orient":"r90","offset":-1,"thickness":0}})"));
  EXPECT_EQ(p.view.grid_style, "lines");
  EXPECT_EQ(p.view.grid_factor, 1.0);
  // Equal guides are not merged, and both ways of writing one give the same value.
  ASSERT_EQ(p.view.guides.size(), 2u);
  EXPECT_EQ(p.view.guides[0], p.view.guides[1]);
  // std::get throws if the guide holds another alternative, so this line checks the kind as well
  // as the position.
  EXPECT_EQ(std::get<model::Guide::Vertical>(p.view.guides[0].value).pos, 50.0);
  EXPECT_EQ(p.view.cam_pivot, (model::Pair{120, 80}));
  EXPECT_EQ(p.settings.unit, "in");
  EXPECT_EQ(p.settings.reg_marks.shape, "l20");
  EXPECT_EQ(p.settings.reg_marks.placement, "objects");
  EXPECT_EQ(p.settings.reg_marks.marker_orient, "r90");
  EXPECT_EQ(p.settings.reg_marks.offset, 10.0);
  EXPECT_EQ(p.settings.reg_marks.thickness, 1.0);
  const std::string text = p.to_json_compact().value();
  // The pivot is written as an array of two numbers, the one shape the reader takes for it, while
  // points in a geometry are written as objects with x and y.
  EXPECT_NE(text.find(R"("cam_pivot":[120.0,80.0])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("guides":[{"kind":"v","pos":50.0},{"kind":"v","pos":50.0}])"), std::string::npos) << text;
}

TEST(ProjectJson, JournalIsCarriedThrough) {
  // The entries start at seq 5, one hash is not a hash, and the frame names an entry that does not
  // exist. The reader checks types and keys but not whether the journal is consistent, so such
  // content must come out as it went in.
  Project p = load(with_root_key(
      R"("journal":{"frame_every":0,"entries":[)"
      R"({"seq":5,"kind":{"undo":null},"at":1,"sheet":0,"objects":2,"added":1,"removed":0,"changed":0,"doc":"d","hash":"broken"},)"
      R"([6,"edit",2,0,3,1,0,0,["drawn"],"d2","h2"]],"frames":[[99,"nothing","data:image/png;base64,"]]})"));
  ASSERT_EQ(p.journal.entries.size(), 2u);
  EXPECT_EQ(p.journal.entries[0].kind, model::EntryKind::Undo);
  // Zero stays zero here; the default of 20 is for a missing key and does not replace a given
  // value.
  EXPECT_EQ(p.journal.frame_every, 0u);
  const std::string text = p.to_json_compact().value();
  // The first entry has no `origins` in the output because it had none in the input, while the
  // second, given as an array of all eleven elements, writes them between `changed` and `doc`. The
  // undo kind, read from a map, comes out as a plain string.
  EXPECT_NE(text.find(R"("journal":{"version":1,"enabled":false,"entries":[)"
                      R"({"seq":5,"kind":"undo","at":1,"sheet":0,"objects":2,"added":1,"removed":0,"changed":0,"doc":"d","hash":"broken"},)"
                      R"({"seq":6,"kind":"edit","at":2,"sheet":0,"objects":3,"added":1,"removed":0,"changed":0,"origins":["drawn"],"doc":"d2","hash":"h2"}],)"
                      R"("frames":[{"seq":99,"entry":"nothing","image":"data:image/png;base64,"}],"frame_every":0})"),
            std::string::npos)
      << text;
}

TEST(ProjectJson, FormIsChosenByARootSheetsKey) {
  // A `sheets` key of any value means the current form, never retried.
  EXPECT_EQ(message_of(R"({"width":1,"height":1,"layers":[],"next_id":1,"sheets":null})"),
            "invalid type: null, expected a sequence");
  // A root array is no project: it is read as a document.
  Project from_array = load(R"([10,20,null,[],3])");
  // The five elements are width, height, background, layers and next_id, as for a document inside
  // a sheet.
  EXPECT_EQ(from_array.sheets[0].doc.width, 10.0);
  EXPECT_FALSE(from_array.sheets[0].doc.background);
  // The inner array stands where the document's width is expected, hence a complaint about a
  // number and not about a project or a sheet.
  EXPECT_EQ(message_of(R"([[]])"), "invalid type: sequence, expected f64");
  // A text with the current form's version key whose reading fails before
  // `sheets` is known reports its own fault, not the document form's.
  const std::string current = R"({"korvantile":2,"sheets":[{"name":"A","doc":{"width":1e999,"height":1,"layers":[],"next_id":1}}]})";
  // Column 58 is the last digit of 1e999, a number too large for a double. The reader stops there,
  // inside the sheets array, before that key has a value.
  EXPECT_EQ(Project::from_json(current).message(), "number out of range at line 1 column 58");
  // The version key alone is enough for the missing key to be named from the current form. Without
  // it, as in the {"active":1} row of ReaderSentences, the text counts as a document and the first
  // missing key is `width`.
  EXPECT_EQ(message_of(R"({"korvantile":2,"width":1})"), "missing field `sheets`");
  // Only a well-formed text counts, also where the fault is in a key no
  // form reads.
  EXPECT_EQ(message_of("{\"sheets\":[],\"note\":\"\xff\"}"), "missing field `width`");
  EXPECT_EQ(message_of("{\"korvantile\":2,\"sheets\":[],\"note\":[1e999]}"), "missing field `width`");
  // `sheets` nested deeper does not count.
  EXPECT_EQ(message_of(R"({"x":{"sheets":[]}})"), "missing field `width`");
  // A document's background: absent and null both mean none.
  Project legacy = load(R"({"width":1,"height":2,"layers":[],"next_id":3})");
  EXPECT_FALSE(legacy.sheets[0].doc.background);
  EXPECT_NE(legacy.to_json_compact().value().find(R"("background":null)"), std::string::npos);
}

TEST(ProjectJson, LegacyFixtureSplitsIntoSingleObjectLayers) {
  // The same split as in the Legacy tests, here reached through the project reader. The layer's
  // own id 1 disappears, and the parts take 10, 11 and 12 from next_id along with the names of
  // their objects.
  auto p = load(R"({"width":800,"height":600,"next_id":10,"layers":[{"id":1,"name":"L","visible":false,"locked":true,
      "opacity":0.5,"objects":[
        {"id":3,"name":"A","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{}},
        {"id":4,"name":"B","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{}},
        {"id":5,"name":"C","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{}}]}]})");
  const auto& doc = p.sheets[0].doc;
  ASSERT_EQ(doc.layers.size(), 3u);
  const char* names[] = {"A", "B", "C"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.layers[i].id, 10 + i);
    EXPECT_EQ(doc.layers[i].name, names[i]);
    EXPECT_FALSE(doc.layers[i].visible);
    EXPECT_TRUE(doc.layers[i].locked);
    EXPECT_EQ(doc.layers[i].opacity, 1.0);
  }
  EXPECT_EQ(doc.next_id, 13u);
  // The document form has no sheet name or version, so the wrapping project supplies both.
  EXPECT_EQ(p.sheets[0].name, "Artboard 1");
  EXPECT_EQ(p.korvantile, 2u);
}

TEST(ProjectJson, LegacyDocumentReader) {
  // This reader returns the bare document with the layers already split, so a caller need not call
  // make_layers_regular afterwards.
  auto split = model::Document::from_legacy_json(read_fixture("legacy.kv"));
  ASSERT_TRUE(split.ok()) << split.message();
  EXPECT_EQ(split->layers.size(), 3u);
  EXPECT_EQ(split->next_id, 13u);
  // Only white space may follow the document.
  EXPECT_EQ(model::Document::from_legacy_json(R"({"width":1,"height":1,"layers":[],"next_id":1} [])").message(),
            "trailing characters at line 1 column 48");
  // The first new layer could still take the largest id, but the second has none left. The error
  // from the split has to come out of the reader; the check looks for the field name and leaves
  // the rest of the wording open.
  auto overflow = model::Document::from_legacy_json(
      R"({"width":1,"height":1,"next_id":18446744073709551615,"layers":[{"id":1,"name":"l","objects":[)"
      R"({"id":1,"name":"a","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{}},)"
      R"({"id":2,"name":"b","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{}}]}]})");
  ASSERT_FALSE(overflow.ok());
  EXPECT_NE(overflow.message().find("next_id"), std::string::npos) << overflow.message();
}

TEST(ProjectJson, LegacyRotationIsNotWrittenAgain) {
  // The text ends with a comma so that an `extrude` key can follow directly. Both objects use it
  // and so share id 1, which the reader accepts.
  const std::string object = R"({"id":1,"name":"o","transform":[1,0,0,1,0,0],"geometry":["path",[]],"style":{},)";
  Project p = load(R"({"sheets":[{"name":"s","doc":{"width":1,"height":1,"next_id":9,"layers":[{"id":1,"name":"l","objects":[)" +
                   object + R"("extrude":{}},)" + object + R"("extrude":{"legacy_rot_x":15,"legacy_rot_y":-30}}]}]}}]})");
  // The angles move from the object to the view's camera and switch the 3D view on. The first
  // object has an extrude without angles, and this does not keep those of the second from being
  // found.
  EXPECT_EQ(p.view.cam_tilt, 15.0);
  EXPECT_EQ(p.view.cam_turn, -30.0);
  EXPECT_TRUE(p.view.show_3d);
  // The common prefix covers both keys. Were they written again, a later load could apply the
  // rotation a second time or override a camera the user has since turned.
  EXPECT_EQ(p.to_json_pretty().value().find("legacy_rot"), std::string::npos);
}

// JSON has no notation for NaN or infinity, so the written text cannot carry these values. What
// matters is that it still loads, and which value takes their place.
TEST(ProjectJson, NumbersThatAreNotFiniteStillReadBack) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  model::Document doc;
  doc.width = kInf;
  doc.height = kNaN;
  model::Object o;
  o.name = "n";
  o.transform = {kNaN, 0, 0, 1, 0, 0};
  o.opacity = kNaN;
  o.plot = model::ObjectPlot{};
  o.plot->force = kInf;
  o.plot->speed = kNaN;
  o.text = model::TextMeta{};
  o.text->size = kNaN;
  o.text->leading = -kInf;
  o.text->width = kNaN;
  o.hatch = model::HatchMeta{};
  o.hatch->spacing = kNaN;
  // The infinite width lies inside the geometry, which is read by way of a buffer, so this path
  // has to accept the written text as well.
  o.geometry.value = model::Primitive{model::Primitive::Rect{kInf, 2}};
  model::Layer::from_object(doc, o);
  Project p = Project::from_document(doc);
  p.view.grid_factor = kNaN;

  const std::string text = p.to_json_pretty().value();
  Project back = load(text);
  // The replacement depends on the field. Numbers without a default, such as the document's width,
  // the transform and the text size, become 0. Those with one return to it: opacity 1, text width
  // 100, spacing 6 and grid_factor 1. Optional ones, here force, speed and leading, come back
  // empty.
  EXPECT_EQ(back.sheets[0].doc.width, 0.0);
  const auto& b = first_object(back);
  EXPECT_EQ(b.transform[0], 0.0);
  EXPECT_EQ(b.opacity, 1.0);
  EXPECT_FALSE(b.plot->force);
  EXPECT_FALSE(b.plot->speed);
  EXPECT_EQ(b.text->size, 0.0);
  EXPECT_FALSE(b.text->leading);
  EXPECT_EQ(b.text->width, 100.0);
  EXPECT_EQ(b.hatch->spacing, 6.0);
  EXPECT_EQ(back.view.grid_factor, 1.0);
}

// Loading what was written changes nothing: the writer and reader agree.
TEST(ProjectJson, FixturesRoundTripByteForByte) {
  for (const char* name : {"minimal.kv", "legacy.kv", "attachments.kv"}) {
    auto first = Project::from_json(read_fixture(name));
    ASSERT_TRUE(first.ok()) << name << ": " << first.message();
    // The comparison starts from the first save and not from the file, because loading may split
    // layers and fill in defaults. From this text on, a further load and save must reproduce the
    // same bytes.
    const std::string once = first->to_json_pretty().value();
    auto second = Project::from_json(once);
    ASSERT_TRUE(second.ok()) << name << ": " << second.message();
    // Comparing the projects as well as the texts catches a value that the writer leaves out,
    // since that would be missing from both texts alike.
    EXPECT_EQ(*second, *first) << name;
    EXPECT_EQ(second->to_json_pretty().value(), once) << name;
    EXPECT_EQ(Project::from_json(first->to_json_compact().value()).value(), *first) << name;
  }
}

TEST(ProjectJson, FixtureContents) {
  Project legacy = load(read_fixture("legacy.kv"));
  const auto& layers = legacy.sheets[0].doc.layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[2].id, 12u);
  EXPECT_EQ(legacy.sheets[0].doc.next_id, 13u);
  // A document as written holds no view, so these angles come from the rotation kept in its
  // objects, moved as in LegacyRotationIsNotWrittenAgain.
  EXPECT_EQ(legacy.view.cam_tilt, 25.0);
  EXPECT_EQ(legacy.view.cam_turn, -40.0);

  Project all = load(read_fixture("attachments.kv"));
  const std::string all_text = all.to_json_pretty().value();
  for (const char* foreign : {"ruler", "colour", "selected"})
    EXPECT_EQ(all_text.find(foreign), std::string::npos) << foreign;
  // Negative zero compares equal to zero, so the sign can be checked only in the written text.
  EXPECT_NE(all_text.find(" -0.0,\n"), std::string::npos);
  ASSERT_EQ(all.sheets.size(), 2u);
  EXPECT_EQ(all.active, 1u);
  EXPECT_EQ(all.sheets[1].name, "Artboard 2");
  // A fully transparent background is a value of its own and must not be confused with no
  // background, which the first sheet has.
  EXPECT_EQ(all.sheets[1].doc.background, (model::Color{0, 0, 0, 0}));
  EXPECT_FALSE(all.sheets[0].doc.background);
  const auto& shapes = all.sheets[0].doc.layers[0].objects;
  ASSERT_EQ(shapes.size(), 7u);
  // The fixture holds one shape for each of the seven kinds, in the order of the variant's
  // alternatives, so position and index agree. Reordering the alternatives would break this and
  // would also shift the numbers accepted for `kind`.
  for (std::size_t i = 0; i < shapes.size(); ++i)
    EXPECT_EQ(std::get<model::Primitive>(shapes[i].geometry.value).value.index(), i) << shapes[i].name;
  const auto& image = all.sheets[1].doc.layers[1].objects[0];
  EXPECT_EQ(image.hatch->voronoi.seeds, 5000u);
  EXPECT_EQ(image.hatch->voronoi.rng_seed, 0u);
  EXPECT_EQ(image.shadow->kind, (model::ShadowKind{model::ShadowKind::Cast{30, 1, true}}));
  const auto& defaults = all.sheets[1].doc.layers[1].objects[1];
  EXPECT_EQ(defaults.hatch, model::HatchMeta{});
  // Spelled out beside the comparison above because a hatch with an empty `voronoi` record would
  // have 0 here.
  EXPECT_EQ(defaults.hatch->voronoi.rng_seed, 1u);
  EXPECT_EQ(all.journal.entries[1].origins, (std::vector<std::string>{"drawn", "text"}));
}

}  // namespace
