#pragma once
// A project text being read a slice at a time (Editor::begin_load): the
// text, where its objects stand, and the project read so far.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/object_scan.h"
#include "zarvik-editor/editor/editor.h"

namespace editor {

// Whether `text` is what the snapshot writes for the object, or for the
// layer's opening.
bool written_as(const model::Object& o, std::string_view text);
bool written_as(const model::Layer& layer, bool first, std::string_view text);
// How many pieces a whole snapshot of the document has: its head and tail,
// each layer's opening, its objects and the commas between them.
std::size_t snapshot_pieces(const model::Document& doc);

// Where an object or layer opening of the live artboard stands in the text
// being read.
struct ReadPart {
  std::size_t begin = 0, end = 0;
};

struct Editor::Loading {
  enum class Phase { Scan, Objects, Texts, Warm };

  explicit Loading(std::string t) : text(std::make_shared<const std::string>(std::move(t))), scan(*text) {}
  Loading(const Loading&) = delete;
  Loading& operator=(const Loading&) = delete;

  SharedText text;
  ObjectScan scan;  // over `text`
  Phase phase = Phase::Scan;
  model::Project project;  // its objects once Phase::Objects is over
  std::size_t next = 0;    // the next object, artboard or object to write, by phase
  std::size_t layer = 0;   // the layer of the next object to write
  std::size_t active = 0;
  bool direct = false;  // the active artboard goes live as read
  std::vector<std::string> texts;  // the artboards' texts, where written
  // The live artboard's objects and layers in their order.
  std::vector<ReadPart> objects_read, layers_read;
  std::size_t object_at = 0;  // the next of objects_read
  // The live artboard's first step, made as its pieces come (from the text
  // where it is still held: its first pieces are the snapshot's own).
  Snapshot first;
};

}  // namespace editor
