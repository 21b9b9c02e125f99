/*
 * Flattens an indexed mesh, such as the shared-corner box built here, into STL bytes by writing
 * each triangle's corners out in full, with the count and the floats passing through one
 * low-byte-first writer.
 */
#pragma once
// Meshes the slicing tests build: an axis-aligned box wound outward, and the
// same triangles as binary STL bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zarvik-editor/slicing/mesh_read.h"

namespace slicing::fixture {

inline Mesh box(double sx = 1, double sy = 1, double sz = 1) {
  Mesh m;
  // Bits 0, 1 and 2 of i choose x, y and z, so corner 5 (binary 101) is (sx, 0, sz).
  for (int i = 0; i < 8; ++i) m.vertices.push_back({(i & 1) * sx, ((i >> 1) & 1) * sy, ((i >> 2) & 1) * sz});
  // Two triangles per face, counter-clockwise seen from outside.
  const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    m.triangles.push_back({f[0], f[1], f[2]});
    m.triangles.push_back({f[0], f[2], f[3]});
  }
  return m;
}

inline void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

inline void put_float(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  put_le32(out, v);
}

inline std::vector<std::uint8_t> binary_stl(const Mesh& m) {
  std::vector<std::uint8_t> out(80, ' ');
  put_le32(out, std::uint32_t(m.triangles.size()));
  for (const auto& t : m.triangles) {
    for (int i = 0; i < 3; ++i) put_float(out, 0);
    for (std::uint32_t c : t) {
      put_float(out, float(m.vertices[c].x));
      put_float(out, float(m.vertices[c].y));
      put_float(out, float(m.vertices[c].z));
    }
    // The two-byte attribute count closes a 50-byte record, so the 12-triangle box takes 80 + 4 +
    // 12 * 50 = 684 bytes.
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace slicing::fixture
