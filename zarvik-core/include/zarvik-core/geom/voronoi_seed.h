#pragma once
// Seeds for Voronoi patterns: random scattering with a minimum spacing, Lloyd
// relaxation (plain and density-weighted) and splitting of large cells.
// Results depend only on the inputs and the generator's state.
#include <cstdint>
#include <functional>
#include <vector>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/geom/voronoi.h"

namespace voronoi {

using InsideFn = std::function<bool(double, double)>;
using WeightFn = std::function<double(double, double)>;

// Relaxation stops after this many iterations whatever was asked: the
// setting is a 32-bit count and every iteration rebuilds the diagram.
inline constexpr std::uint32_t kMaxRelaxIterations = 1000;

// At most count points inside bounds for which inside() holds, no two closer
// than min_size (when above 1e-6); 40 * count candidates at most, two draws
// each.
std::vector<Point> random_seeds(const Rect& bounds, std::uint32_t count, double min_size,
                                rng::Pcg32& generator, const InsideFn& inside);

// Moves every site to its cell's centroid when that lies inside. Stops early
// once an iteration changes nothing.
std::vector<Point> lloyd_relax(const std::vector<Point>& seeds, const Rect& bounds,
                               std::uint32_t iterations, const InsideFn& inside);

// As lloyd_relax with the weighted centroid sampled every step units.
std::vector<Point> relax_weighted(const std::vector<Point>& seeds, const Rect& bounds,
                                  std::uint32_t iterations, double step, const WeightFn& weight);

// The seeds followed by one extra seed for every cell whose area exceeds
// max_size squared, repeated up to iterations times.
std::vector<Point> split_large_cells(const std::vector<Point>& seeds, const Rect& bounds,
                                     double max_size, std::uint32_t iterations,
                                     const InsideFn& inside);

}  // namespace voronoi
