#pragma once
// The parts the nesting figures are taken on, shared by the benchmark and
// the engine build's timing main so both measure the same work: 60 parts
// on a 24 x 12 in artboard, concave ones (rings, brackets, letters with
// counters, small squares) or plain rectangles.
#include <string>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-core/model/project.h"

inline constexpr double kWidth = 24 * 96, kHeight = 12 * 96, kGap = 3;

inline std::uint64_t add_path(model::Document& doc, const std::string& d, double x, double y) {
  const auto id = edit::create_path(doc);
  edit::set_path(doc, id, *edit::read_path_data(d));
  for (auto& layer : doc.layers)
    for (auto& o : layer.objects)
      if (o.id == id) o.transform = {1, 0, 0, 1, x, y};
  return id;
}

inline std::string rect(double w, double h) {
  return "M0 0 H" + std::to_string(w) + " V" + std::to_string(h) + " H0 Z";
}

inline void concave(model::Document& doc) {
  const std::string ring = "M-90 0 A90 90 0 1 0 90 0 A90 90 0 1 0 -90 0 Z M-60 0 A60 60 0 1 1 60 0 A60 60 0 1 1 -60 0 Z";
  const std::string bracket = "M0 0 H50 V150 H200 V200 H0 Z";
  const std::string letter = "M0 0 H100 V140 H0 Z M25 25 V115 H75 V25 Z";
  for (int i = 0; i < 15; ++i) {
    add_path(doc, ring, 2000, 900);
    add_path(doc, bracket, 2000, 900);
    add_path(doc, letter, 2000, 900);
    add_path(doc, rect(30 + i, 24), 2000, 900);
  }
}

inline void rectangles(model::Document& doc) {
  for (int i = 0; i < 60; ++i) add_path(doc, rect(60 + (i * 37) % 140, 40 + (i * 53) % 110), 2000, 900);
}
