#pragma once
// A closed, outward-wound bumpy sphere of about `triangles` triangles for
// the slicer's figures (a latitude-longitude grid with its poles fanned).
#include <cmath>
#include <cstdint>

#include "zarvik-editor/slicing/mesh_read.h"

inline slicing::Mesh bumpy_sphere(std::uint32_t triangles) {
  // rows x cols quads, 2 triangles each (the pole rows give one): 2 rows cols ~ triangles.
  const auto rows = std::uint32_t(std::sqrt(triangles / 4.0));
  const std::uint32_t cols = 2 * rows;
  slicing::Mesh m;
  const double pi = std::acos(-1.0);
  m.vertices.push_back({0, 0, -1});
  for (std::uint32_t i = 1; i < rows; ++i) {
    const double lat = -pi / 2 + pi * i / rows;
    for (std::uint32_t j = 0; j < cols; ++j) {
      const double lon = 2 * pi * j / cols;
      const double r = 1 + 0.08 * std::sin(5 * lat) * std::cos(7 * lon);
      m.vertices.push_back({r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)});
    }
  }
  m.vertices.push_back({0, 0, 1});
  const auto top = std::uint32_t(m.vertices.size() - 1);
  auto at = [&](std::uint32_t ring, std::uint32_t j) { return 1 + (ring - 1) * cols + j % cols; };
  for (std::uint32_t j = 0; j < cols; ++j) m.triangles.push_back({0, at(1, j + 1), at(1, j)});
  for (std::uint32_t i = 1; i + 1 < rows; ++i)
    for (std::uint32_t j = 0; j < cols; ++j) {
      m.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  for (std::uint32_t j = 0; j < cols; ++j) m.triangles.push_back({top, at(rows - 1, j), at(rows - 1, j + 1)});
  return m;
}
