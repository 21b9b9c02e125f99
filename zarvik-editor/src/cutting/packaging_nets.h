#pragma once
// The geometry of the nine nets: outlines of straight segments, rounded
// corners and circular arcs (by end point and sagitta), and fold lines.
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-editor/cutting/packaging.h"

namespace cutting::nets {

// A sagitta is measured towards the left of travel, (d.y, -d.x) for the
// direction d; below 1e-6 in size the way is straight.
struct NetVertex {
  curve::Point p;
  double radius = 0;   // rounds the corner at p
  double sagitta = 0;  // the way here from the previous vertex
};

struct NetLine {
  curve::Point a, b;
  double sagitta = 0;
};

struct Net {
  std::vector<NetVertex> outline;
  std::vector<NetLine> folds;
  std::vector<NetLine> slits;
};

struct NetPiece {
  std::string name;
  Net net;
};

kv::Result<std::vector<NetPiece>> build(const PackagingParams& p);

// The closed outline (and the slits as open subpaths).
model::VectorPath cut_path(const Net& net);
model::VectorPath line_path(const std::vector<NetLine>& lines);
double line_length(const NetLine& line);
// The part of the line between lengths s0 and s1 along it.
NetLine line_part(const NetLine& line, double s0, double s1);

}  // namespace cutting::nets
