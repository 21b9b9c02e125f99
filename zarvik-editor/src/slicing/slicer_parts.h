#pragma once
// The slicer's inner steps, shared by its files: the view, chaining of
// segments into polylines, the depth buffer and the visibility test.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "zarvik-editor/slicing/slicer.h"

namespace slicing::parts {

inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The unit direction at azimuth and elevation, in degrees.
Vec3 direction(double azimuth_deg, double elevation_deg);

// A point on the page: x, y in page units, z its depth (growing toward the
// viewer).
struct Projected {
  double x = 0, y = 0, z = 0;
};

struct View {
  Vec3 v, right, up;
  double eye = 0;  // eye distance; 0 for a parallel projection
  double scale = 1;
  double size = 384;

  View(const ContourParams& params, double radius);
  Projected project(Vec3 p) const;
};

struct Chain {
  std::vector<std::uint32_t> points;
  bool closed = false;
};

// Segments between points 0..point_count-1 chained: odd-degree points start
// chains first, then the remaining segments in order start closed loops.
std::vector<Chain> chain_segments(std::uint32_t point_count, std::span<const std::array<std::uint32_t, 2>> segments);

struct Polyline {
  std::vector<Projected> points;
  bool closed = false;
};

// The nearest depth per cell over the drawing box; empty cells hold -inf.
class DepthBuffer {
 public:
  DepthBuffer(std::uint32_t cells, double size);
  void add_triangle(const Projected& a, const Projected& b, const Projected& c);
  std::uint32_t cells() const { return cells_; }
  double cell_size() const { return cell_; }
  float at(std::int64_t cx, std::int64_t cy) const { return depth_[std::size_t(cy) * cells_ + std::size_t(cx)]; }

 private:
  std::uint32_t cells_;
  double cell_;
  std::vector<float> depth_;
};

struct Window {
  int half = 1;              // 1: 3 x 3, 2: 5 x 5
  double tolerance = 0;
  bool empty_is_visible = false;
};

// The visible runs of a polyline (a wholly visible one comes back as it is).
void visible_runs(const DepthBuffer& depth, const Window& window, const Polyline& line, std::vector<Polyline>& out);

}  // namespace slicing::parts
