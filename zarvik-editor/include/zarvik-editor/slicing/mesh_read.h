#pragma once
// Triangle meshes read from STL (binary or ASCII), OBJ and PLY (ASCII and
// both binary byte orders). Vertices shared by neighbouring triangles are
// one vertex, so that edges can be named by their two vertex indices.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace slicing {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

using Triangle = std::array<std::uint32_t, 3>;

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Triangle> triangles;
};

// Meshes above this many triangles are refused.
inline constexpr std::uint64_t kTriangleLimit = 4'000'000;

// `format` is "stl", "obj" or "ply", surrounding white space and a leading
// dot ignored, any case.
kv::Result<Mesh> read_mesh(std::span<const std::uint8_t> bytes, std::string_view format);

kv::Result<Mesh> read_stl(std::span<const std::uint8_t> bytes);
kv::Result<Mesh> read_obj(std::span<const std::uint8_t> bytes);
kv::Result<Mesh> read_ply(std::span<const std::uint8_t> bytes);

// The limit sentence for a mesh of `triangles`; `refused_early` is the
// binary STL header's form, which ends at the limit.
std::string limit_message(std::uint64_t triangles, bool refused_early = false);

}  // namespace slicing
