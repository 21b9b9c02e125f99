/*
 * Turns the bytes of an STL or OBJ model into an indexed triangle mesh, or into a sentence saying
 * why that failed. read_mesh chooses a reader from the format name, and read_stl then tells binary
 * from ASCII by the byte count alone. Both STL paths gather loose corners, three per triangle, and
 * weld them into shared vertices, while OBJ faces already refer to vertices by number. All three
 * paths end in finished, which refuses a mesh that is too large or has no triangles.
 */
#include "zarvik-editor/slicing/mesh_read.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <numeric>

#include "mesh_text.h"

namespace slicing {
namespace {

constexpr std::string_view kNotStl = "That file is not readable as STL. Re-export it as binary or ASCII STL.";
constexpr std::string_view kNoTriangles = "The file contains no triangles.";

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Goes through le32 and memcpy so that neither the alignment of p nor the byte order of the
// machine matters.
float le_float(const std::uint8_t* p) {
  const std::uint32_t bits = le32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool same_point(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Orders by x, then y, then z, and agrees with same_point: two points are equal exactly when
// neither is less. Coordinates must not be NaN, which would break the ordering the sort relies on.
bool point_less(const Vec3& a, const Vec3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// STL lists every corner of every triangle: equal corners become one vertex
// (numbered in sorted order, so the result does not depend on a hash).
Mesh weld(const std::vector<Vec3>& corners) {
  // Sorting indices rather than points keeps each corner's place in its triangle. Two triangles
  // sharing an edge give 6 corners but 4 vertices.
  std::vector<std::uint32_t> order(corners.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return point_less(corners[a], corners[b]); });
  Mesh mesh;
  std::vector<std::uint32_t> vertex_of(corners.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Vec3& p = corners[order[i]];
    // Equal corners are neighbours after the sort, so comparing with the previous one is enough to
    // find where a new vertex starts.
    if (i == 0 || !same_point(p, corners[order[i - 1]])) mesh.vertices.push_back(p);
    vertex_of[order[i]] = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  }
  mesh.triangles.resize(corners.size() / 3);
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
    mesh.triangles[t] = {vertex_of[3 * t], vertex_of[3 * t + 1], vertex_of[3 * t + 2]};
  return mesh;
}

// The limit is tested first because total can exceed the number of triangles stored.
kv::Result<Mesh> finished(Mesh mesh, std::uint64_t total) {
  if (total > kTriangleLimit) return kv::fail(limit_message(total));
  if (mesh.triangles.empty()) return kv::fail(std::string(kNoTriangles));
  return mesh;
}

kv::Result<Mesh> read_binary_stl(std::span<const std::uint8_t> bytes, std::uint32_t count) {
  std::vector<Vec3> corners;
  corners.reserve(std::size_t(count) * 3);  // the size check proved the bytes are there
  for (std::uint32_t t = 0; t < count; ++t) {
    // Skips the 80-byte header and the 4-byte count, then whole 50-byte records, then the record's
    // 12-byte normal. The corners of triangle 1 start at 84 + 50 + 12 = 146.
    const std::uint8_t* p = bytes.data() + 84 + std::size_t(t) * 50 + 12;
    for (int c = 0; c < 3; ++c, p += 12) {
      Vec3 v{le_float(p), le_float(p + 4), le_float(p + 8)};
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return kv::fail(std::string(kNotStl));
      corners.push_back(v);
    }
  }
  return finished(weld(corners), count);
}

kv::Result<Mesh> read_ascii_stl(std::string_view text) {
  std::vector<Vec3> corners, loop;
  std::uint64_t total = 0;
  bool stl_words = false;
  // Splits the open loop into a fan around its first vertex: 0 1 2 3 becomes 0 1 2 and 0 2 3. An
  // empty loop is fine, since endfacet normally follows an endloop that has already cleared it;
  // one or two vertices are an error.
  auto close_loop = [&]() -> bool {
    if (loop.empty()) return true;
    if (loop.size() < 3) return false;
    for (std::size_t i = 2; i < loop.size(); ++i) {
      ++total;
      // Past the limit triangles are still counted but not stored, so the message can give the
      // full number without the memory growing.
      if (total > kTriangleLimit) continue;
      corners.push_back(loop[0]);
      corners.push_back(loop[i - 1]);
      corners.push_back(loop[i]);
    }
    loop.clear();
    return true;
  };
  text::Lines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    std::size_t at = 0;
    std::string_view word = text::next_token(line, at);
    if (word == "solid" || word == "facet" || word == "endsolid") {
      stl_words = true;
    } else if (word == "vertex") {
      auto x = text::finite_number(text::next_token(line, at));
      auto y = text::finite_number(text::next_token(line, at));
      auto z = text::finite_number(text::next_token(line, at));
      if (!x || !y || !z) return kv::fail("A vertex line in the STL is malformed.");
      loop.push_back({*x, *y, *z});
    } else if (word == "endloop" || word == "endfacet") {
      if (!close_loop()) return kv::fail(std::string(kNotStl));
    } else if (!word.empty() && word != "outer") {
      return kv::fail(std::string(kNotStl));
    }
  }
  // The text may stop without an endloop, so the last loop is closed here.
  if (!close_loop()) return kv::fail(std::string(kNotStl));
  // Text without a single STL keyword, an empty file included, is not STL; a bare "solid" line
  // passes here and is reported as having no triangles.
  if (!stl_words) return kv::fail(std::string(kNotStl));
  if (total > kTriangleLimit) return kv::fail(limit_message(total));
  return finished(weld(corners), total);
}

// A corner reference: the whole number before its first "/".
std::optional<std::int64_t> obj_reference(std::string_view corner) {
  return text::whole_number(corner.substr(0, corner.find('/')));
}

}  // namespace

std::string limit_message(std::uint64_t triangles, bool refused_early) {
  std::string out = "The model has " + std::to_string(triangles) + " triangles; the limit is " +
                    std::to_string(kTriangleLimit) + ".";
  if (!refused_early) out += " Decimate it first.";
  return out;
}

kv::Result<Mesh> read_stl(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 84) {
    std::uint32_t count = le32(bytes.data() + 80);
    // A binary file has exactly this size, for example 184 bytes for 2 triangles. The first word
    // cannot decide it, as a binary header may also begin with "solid". The sum is done in 64 bits
    // so that a large count cannot wrap.
    if (bytes.size() == 84 + std::uint64_t(count) * 50) {
      // Refused before read_binary_stl reserves memory for the corners.
      if (count > kTriangleLimit) return kv::fail(limit_message(count, true));
      return read_binary_stl(bytes, count);
    }
  }
  return read_ascii_stl(as_text(bytes));
}

kv::Result<Mesh> read_obj(std::span<const std::uint8_t> bytes) {
  Mesh mesh;
  std::uint64_t total = 0;
  std::vector<std::uint32_t> corners;
  text::Lines lines(as_text(bytes));
  std::string_view line;
  while (lines.next(line)) {
    std::size_t at = 0;
    std::string_view word = text::next_token(line, at);
    if (word == "v") {
      auto x = text::finite_number(text::next_token(line, at));
      auto y = text::finite_number(text::next_token(line, at));
      auto z = text::finite_number(text::next_token(line, at));
      if (!x || !y || !z) return kv::fail("A vertex line in the OBJ is malformed.");
      if (mesh.vertices.size() >= std::numeric_limits<std::uint32_t>::max())
        return kv::fail("A vertex line in the OBJ is malformed.");
      mesh.vertices.push_back({*x, *y, *z});
    } else if (word == "f") {
      corners.clear();
      // Taken anew for each face, so a face can only refer to vertices listed above it.
      const auto count = static_cast<std::int64_t>(mesh.vertices.size());
      for (std::string_view c = text::next_token(line, at); !c.empty(); c = text::next_token(line, at)) {
        auto ref = obj_reference(c);
        if (!ref) return kv::fail("A face line in the OBJ is malformed.");
        // Positive references count from 1, negative ones back from the latest vertex: with 8
        // vertices, 8 and -1 both give index 7.
        std::int64_t index = *ref > 0 ? *ref - 1 : count + *ref;
        if (*ref == 0 || index < 0 || index >= count)
          return kv::fail("A face in the OBJ refers to a vertex that does not exist.");
        corners.push_back(static_cast<std::uint32_t>(index));
      }
      if (corners.size() < 3) return kv::fail("A face line in the OBJ is malformed.");
      text::fan(corners, mesh.triangles, total);
    }
  }
  return finished(std::move(mesh), total);
}

kv::Result<Mesh> read_mesh(std::span<const std::uint8_t> bytes, std::string_view format) {
  std::string_view f = format;
  while (!f.empty() && (text::is_space(f.front()) || f.front() == '\n')) f.remove_prefix(1);
  while (!f.empty() && (text::is_space(f.back()) || f.back() == '\n')) f.remove_suffix(1);
  // Accepts a file extension as well as a bare name: " .STL" is read as "stl".
  if (!f.empty() && f.front() == '.') f.remove_prefix(1);
  std::string lower(f);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (lower == "stl") return read_stl(bytes);
  if (lower == "obj") return read_obj(bytes);
  if (lower == "ply") return read_ply(bytes);
  return kv::fail("Unsupported model format \"" + std::string(f) + "\".");
}

}  // namespace slicing
