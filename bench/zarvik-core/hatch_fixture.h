/*
 * Supplies the hatch benchmarks with a closed ring built by formula alone, so equal arguments give
 * the same outline on each run.
 */
#pragma once
// The hatch benchmarks' outline: a wobbly ring of straight edges, hatched.
#include <cmath>
#include <cstddef>
#include <optional>

#include "zarvik-core/model/object.h"

inline model::VectorPath wobbly_ring(std::size_t edges, double radius) {
  model::SubPath sub;
  sub.closed = true;
  sub.anchors.reserve(edges);
  for (std::size_t i = 0; i < edges; ++i) {
    const double t = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(edges);
    // The waves shift the radius by at most 11 percent, so at 500 it stays within 445 to 555 and
    // the ring cannot cross itself.
    const double r = radius * (1 + 0.08 * std::sin(37 * t) + 0.03 * std::sin(211 * t));
    sub.anchors.push_back({{r * std::cos(t), r * std::sin(t)}, std::nullopt, std::nullopt});
  }
  return model::VectorPath{{sub}};
}

inline model::Object hatched(model::VectorPath path, model::HatchPattern pattern, double spacing) {
  model::Object o;
  o.id = 1;
  o.geometry.value = std::move(path);
  model::HatchMeta m;
  m.pattern = pattern;
  m.spacing = spacing;
  m.angle_deg = 15;
  o.hatch = m;
  return o;
}
