#pragma once
// A project text being read a slice at a time (Editor::begin_load): the
// text, where its objects stand, and the project read so far.
#include <cstddef>
#include <string>
#include <vector>

#include "editor/object_scan.h"
#include "zarvik-editor/editor/editor.h"

namespace editor {

struct Editor::Loading {
  enum class Phase { Scan, Objects, Texts, Warm };

  explicit Loading(std::string t) : text(std::move(t)), scan(text) {}
  Loading(const Loading&) = delete;
  Loading& operator=(const Loading&) = delete;

  std::string text;
  ObjectScan scan;  // over `text`
  Phase phase = Phase::Scan;
  model::Project project;  // its objects once Phase::Objects is over
  std::size_t next = 0;    // the next object, artboard or object to write, by phase
  std::size_t layer = 0;   // the layer of the next object to write
  std::size_t active = 0;
  bool direct = false;  // the active artboard goes live as read
  std::vector<std::string> texts;  // the artboards' texts, where written
};

}  // namespace editor
