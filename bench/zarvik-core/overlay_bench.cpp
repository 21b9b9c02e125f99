// Overlay figures: the union of many small contours and the union and offset
// of one large traced-like outline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/overlay.h"

namespace {

using overlay::Point;
using overlay::Ring;

// A wavy closed outline of n points around a circle of radius 1000, bends of
// radius 25 and more, like a traced shape.
Ring wavy_outline(std::size_t n) {
  Ring ring;
  ring.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n);
    const double r = 1000 + 60 * std::sin(a * 5) + 25 * std::sin(a * 23 + 1) + 8 * std::sin(a * 71 + 2);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// The same with a stair-step roughness of 0.05 between neighbours, as a
// traced bitmap edge has: nothing for the offset to thin away.
Ring jagged_outline(std::size_t n) {
  Ring ring = wavy_outline(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n);
    const double bump = (i % 2 == 0) ? 0.05 : 0.0;
    ring[i].x += bump * std::cos(a);
    ring[i].y += bump * std::sin(a);
  }
  return ring;
}

// count circles of 24 points on a jittered grid, neighbours overlapping.
std::vector<Ring> circle_field(std::size_t count) {
  std::vector<Ring> rings;
  const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (std::size_t k = 0; k < count; ++k) {
    const double cx = static_cast<double>(k % side) * 10 + std::sin(static_cast<double>(k)) * 3;
    const double cy = static_cast<double>(k / side) * 10 + std::cos(static_cast<double>(k) * 1.7) * 3;
    Ring ring;
    for (int i = 0; i < 24; ++i) {
      const double a = 2 * 3.141592653589793 * i / 24;
      ring.push_back({cx + 6 * std::cos(a), cy + 6 * std::sin(a)});
    }
    rings.push_back(ring);
  }
  return rings;
}

void BM_UnionCircleField(benchmark::State& state) {
  const auto rings = circle_field(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(overlay::union_rings(rings));
}
BENCHMARK(BM_UnionCircleField)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UnionLargeOutline(benchmark::State& state) {
  const std::vector<Ring> rings = {wavy_outline(static_cast<std::size_t>(state.range(0)))};
  for (auto _ : state) benchmark::DoNotOptimize(overlay::union_rings(rings));
}
BENCHMARK(BM_UnionLargeOutline)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_OffsetLargeOutline(benchmark::State& state) {
  const auto shapes = overlay::union_rings({wavy_outline(static_cast<std::size_t>(state.range(0)))});
  for (auto _ : state) {
    benchmark::DoNotOptimize(overlay::offset_shapes(shapes, 2.0, overlay::JoinKind::Round, std::sqrt(0.2)));
  }
}
BENCHMARK(BM_OffsetLargeOutline)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_OffsetJaggedOutline(benchmark::State& state) {
  const auto shapes = overlay::union_rings({jagged_outline(50000)});
  for (auto _ : state) {
    benchmark::DoNotOptimize(overlay::offset_shapes(shapes, static_cast<double>(state.range(0)),
                                                    overlay::JoinKind::Round, std::sqrt(0.2)));
  }
}
BENCHMARK(BM_OffsetJaggedOutline)->Arg(2)->Arg(-2)->Unit(benchmark::kMillisecond);

// A ring of 5k or 20k nodes moved out by 4 with round joins of the step
// whose sagitta is Clipper's arc tolerance 0.1 at that distance: the figure
// to set beside ClipperOffset on the same ring (wavy, or jagged when the
// second argument is 1).
void BM_OffsetRingBy4(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto shapes = overlay::union_rings({state.range(1) ? jagged_outline(n) : wavy_outline(n)});
  std::size_t points = 0;
  for (auto _ : state) {
    auto out = overlay::offset_shapes(shapes, 4.0, overlay::JoinKind::Round, std::sqrt(0.2));
    points = 0;
    for (const auto& shape : out) {
      points += shape.outer.size();
      for (const auto& hole : shape.holes) points += hole.size();
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["points_out"] = static_cast<double>(points);
}
BENCHMARK(BM_OffsetRingBy4)->ArgsProduct({{5000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

// A rough outline moved far beyond its bends: the raw offset's concave
// corners loop back across each other by the thousand.
void BM_OffsetJaggedOutlineFar(benchmark::State& state) {
  const auto shapes = overlay::union_rings({jagged_outline(20000)});
  for (auto _ : state) {
    benchmark::DoNotOptimize(overlay::offset_shapes(shapes, static_cast<double>(state.range(0)),
                                                    overlay::JoinKind::Round, std::sqrt(0.2)));
  }
}
BENCHMARK(BM_OffsetJaggedOutlineFar)->Arg(30)->Arg(-30)->Unit(benchmark::kMillisecond)->Iterations(1);

// A distance beyond the outline's bends: many raw loops to resolve.
void BM_OffsetLargeOutlineFar(benchmark::State& state) {
  const auto shapes = overlay::union_rings({wavy_outline(200000)});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        overlay::offset_shapes(shapes, static_cast<double>(state.range(0)), overlay::JoinKind::Round, 0.1));
  }
}
BENCHMARK(BM_OffsetLargeOutlineFar)->Arg(30)->Arg(-30)->Unit(benchmark::kMillisecond);

void BM_InsetLargeOutline(benchmark::State& state) {
  const auto shapes = overlay::union_rings({wavy_outline(static_cast<std::size_t>(state.range(0)))});
  for (auto _ : state) {
    benchmark::DoNotOptimize(overlay::offset_shapes(shapes, -2.0, overlay::JoinKind::Miter, 3.141592653589793 / 3));
  }
}
BENCHMARK(BM_InsetLargeOutline)->Arg(200000)->Unit(benchmark::kMillisecond);

model::VectorPath as_path(const std::vector<Ring>& rings) {
  model::VectorPath path;
  for (const Ring& ring : rings) {
    model::SubPath sub;
    sub.closed = true;
    for (const Point& p : ring) sub.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
    path.subpaths.push_back(std::move(sub));
  }
  return path;
}

// The document-level calls: every contour its own path, flattened, nested,
// snapped and united.
void BM_UnionPaths(benchmark::State& state) {
  std::vector<model::VectorPath> paths;
  for (const Ring& ring : circle_field(static_cast<std::size_t>(state.range(0)))) paths.push_back(as_path({ring}));
  for (auto _ : state) benchmark::DoNotOptimize(boolean::union_paths(paths));
}
BENCHMARK(BM_UnionPaths)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OffsetPath(benchmark::State& state) {
  const model::VectorPath path = as_path({wavy_outline(static_cast<std::size_t>(state.range(0)))});
  for (auto _ : state) benchmark::DoNotOptimize(offset::offset_path(path, 2.0, 0));
}
BENCHMARK(BM_OffsetPath)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
