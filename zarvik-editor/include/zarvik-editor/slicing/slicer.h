#pragma once
// A loaded mesh drawn as plotter line art: cut by parallel planes, the cut
// lines chained, projected from a view direction with the hidden parts
// removed, optionally with the model's outline, simplified and fitted.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-editor/slicing/mesh_read.h"

namespace slicing {

// At most this many planes are used, whatever `lines` asks for.
inline constexpr std::uint32_t kMaxPlanes = 400;

enum class FieldKind : std::uint8_t { height, width, depth, view, custom };
enum class UpAxis : std::uint8_t { z, y };

struct SliceField {
  FieldKind kind = FieldKind::height;
  double azimuth = 0.0;    // degrees, custom only
  double elevation = 90.0;  // degrees, custom only
};

struct ContourParams {
  double azimuth = 35.0;
  double elevation = 24.0;
  double roll = 0.0;
  double perspective = 0.0;
  double lines = 40.0;
  SliceField field;
  double ease = 0.0;
  bool hidden_lines = true;
  bool silhouette = true;
  bool smooth = true;
  double size = 384.0;
  UpAxis up = UpAxis::z;
  bool quick = false;
};

struct ModelInfo {
  std::uint64_t triangles = 0;
  std::uint64_t vertices = 0;
  bool watertight = false;
  Vec3 size;  // the bounding box's sides, as read
};

struct Drawing {
  model::VectorPath contours;
  model::VectorPath silhouette;
};

// The parameter record (camelCase, defaults for absent fields), or the JSON
// reader's sentence.
kv::Result<ContourParams> read_params(std::string_view json);
std::string info_json(const ModelInfo& info);
std::string drawing_json(const Drawing& drawing);

// Plane parameters t_i in 0..1 for N planes and an ease in -1..1.
std::vector<double> plane_fractions(std::uint32_t count, double ease);

class Slicer {
 public:
  // Replaces any loaded mesh; a failed load leaves none.
  kv::Result<ModelInfo> load(std::span<const std::uint8_t> bytes, std::string_view format);
  // The mesh itself (tests and benchmarks build theirs).
  kv::Result<ModelInfo> load_mesh(Mesh mesh);
  void clear();
  bool loaded() const { return !triangles_.empty(); }
  // Empty paths without a mesh.
  Drawing render(const ContourParams& params) const;

 private:
  struct Edge {
    std::uint32_t a = 0, b = 0;    // a < b
    std::uint32_t first = 0;       // into edge_triangles_
    std::uint32_t count = 0;
  };

  std::vector<Vec3> vertices_;  // centred on the origin, longest side 1
  std::vector<Triangle> triangles_;
  std::vector<Edge> edges_;
  std::vector<std::uint32_t> edge_triangles_;
  std::vector<std::uint32_t> triangle_edges_;  // three per triangle: (v0 v1), (v1 v2), (v2 v0)
  double radius_ = 1.0;
  bool closed_ = false;
  bool outward_ = true;  // the triangles wind outward (closed meshes)
};

}  // namespace slicing
