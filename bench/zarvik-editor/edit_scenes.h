#pragma once
// The documents the editing figures are taken on, shared by the benchmarks
// and the engine build's timing main so both measure the same work.
#include <cmath>
#include <cstdint>
#include <vector>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/editor/editor.h"

// One open path of 20,000 anchors; its id.
inline std::uint64_t add_long_path(editor::Editor& ed) {
  auto& doc = ed.document_mut();
  auto id = edit::create_path(doc);
  edit::path_start_subpath(doc, id, 0, 0);
  for (int i = 1; i < 20000; ++i) edit::path_append_anchor(doc, id, 0, i * 0.05, 100 + 50 * std::sin(i * 0.01));
  return id;
}

// 500 filled squares in a 25-column grid.
inline void add_erase_targets(editor::Editor& ed) {
  for (int i = 0; i < 500; ++i) edit::add_rect(ed.document_mut(), (i % 25) * 40, (i / 25) * 40, 30, 30);
}

// The eraser's stroke across them.
inline const std::vector<double> kEraseStroke = {0, 15, 1000, 400, 0, 800};
