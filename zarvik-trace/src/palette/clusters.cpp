/*
 * Groups colour samples in Lab and decides whether a colour needs a group of its own. kmeans seeds
 * its centres by weighted draws, refines them by averaging and returns the groups that kept
 * samples; merge_close_clusters then joins near groups by weighted mean. is_explained tests one
 * colour against known centres and against blends of two known colours. Distances come from
 * distance(), which is squared, so the limits here are squares too.
 */
#include <algorithm>
#include <cmath>

#include "zarvik-trace/palette.h"

namespace palette {
namespace {

// The seeding's only randomness: a fixed-start 64-bit LCG, so equal samples
// always give equal clusters.
struct Draws {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift leaves 53 bits, which a double holds exactly, so kmeans can scale the result by
    // 0x1p-53 into 0 up to but not including 1.
    return state >> 11;
  }
};

std::size_t nearest(const std::vector<Lab>& centres, const Lab& x) {
  std::size_t best = 0;
  float best_d = 0;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const float d = distance(x, centres[i]);
    if (i == 0 || d < best_d) best = i, best_d = d;
  }
  return best;
}

}  // namespace

std::vector<Cluster> kmeans(const std::vector<Lab>& samples, std::uint32_t k) {
  const std::size_t n = samples.size();
  if (n == 0) return {};
  const std::size_t want = std::max<std::size_t>(1, std::min<std::size_t>(k, n));
  Draws draws;
  std::vector<Lab> centres{samples[draws.next() % n]};
  std::vector<float> dist(n);
  for (std::size_t j = 0; j < n; ++j) dist[j] = distance(samples[j], centres[0]);
  while (centres.size() < want) {
    double total = 0;
    for (float d : dist) total += static_cast<double>(d);
    // A zero total means that each sample coincides with a centre, so another centre would be a
    // duplicate; the result then has fewer groups than asked.
    if (total <= 0) break;
    double u = static_cast<double>(draws.next()) * 0x1p-53 * total;
    std::size_t chosen = n - 1;
    // Farther samples are likelier picks: with dist {0, 3, 1} and u = 2 the running value goes 2,
    // -1, so sample 1 is chosen.
    for (std::size_t j = 0; j < n; ++j) {
      u -= static_cast<double>(dist[j]);
      if (u <= 0) {
        chosen = j;
        break;
      }
    }
    centres.push_back(samples[chosen]);
    for (std::size_t j = 0; j < n; ++j) {
      const float d = distance(samples[j], centres.back());
      if (!std::isnan(d)) dist[j] = std::min(dist[j], d);
    }
  }
  const std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> assigned(n, none);
  std::vector<std::uint64_t> counts(centres.size());
  for (int pass = 0; pass < 16; ++pass) {
    std::vector<double> sl(centres.size()), sa(centres.size()), sb(centres.size());
    std::fill(counts.begin(), counts.end(), 0);
    bool changed = false;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t c = nearest(centres, samples[j]);
      if (c != assigned[j]) changed = true, assigned[j] = c;
      sl[c] += samples[j].l, sa[c] += samples[j].a, sb[c] += samples[j].b;
      ++counts[c];
    }
    // A centre without samples stays where it was, which also avoids a division by zero.
    for (std::size_t c = 0; c < centres.size(); ++c)
      if (counts[c]) {
        const double m = static_cast<double>(counts[c]);
        centres[c] = {static_cast<float>(sl[c] / m), static_cast<float>(sa[c] / m), static_cast<float>(sb[c] / m)};
      }
    if (!changed) break;
  }
  std::vector<Cluster> out;
  for (std::size_t c = 0; c < centres.size(); ++c)
    if (counts[c]) out.push_back({centres[c], counts[c]});
  return out;
}

std::vector<Cluster> merge_close_clusters(std::vector<Cluster> cl) {
  for (;;) {
    bool found = false;
    std::size_t bi = 0, bj = 0;
    float best = 0;
    for (std::size_t i = 0; i < cl.size(); ++i)
      for (std::size_t j = i + 1; j < cl.size(); ++j) {
        const float d = distance(cl[i].centre, cl[j].centre);
        const double big = static_cast<double>(std::max(cl[i].count, cl[j].count));
        const double small = static_cast<double>(std::min(cl[i].count, cl[j].count));
        // Squared limits: 10 apart for groups of like size, 18 when the smaller has under a tenth
        // of the larger. Counts 1000 and 50 give 100 > 50 and so 324.
        const float bound = big * 0.1 > small ? 324.0f : 100.0f;
        if (d <= bound && (!found || d < best)) found = true, best = d, bi = i, bj = j;
      }
    if (!found) return cl;
    const std::uint64_t sum = cl[bi].count + cl[bj].count;
    const double w = sum == 0 ? 1.0 : static_cast<double>(sum);
    const float wi = static_cast<float>(static_cast<double>(cl[bi].count) / w);
    const float wj = static_cast<float>(static_cast<double>(cl[bj].count) / w);
    const Lab a = cl[bi].centre, b = cl[bj].centre;
    cl[bi] = {{a.l * wi + b.l * wj, a.a * wi + b.a * wj, a.b * wi + b.b * wj}, sum};
    // bj is above bi, so filling its gap with the last cluster cannot touch the merged one; the
    // order of clusters may change.
    cl[bj] = cl.back();
    cl.pop_back();
  }
}

bool is_explained(const Lab& lab, const Rgb& p, const std::vector<Lab>& labs, const std::vector<Rgb>& rgbs) {
  for (const auto& x : labs)
    if (distance(lab, x) <= 784.0f) return true;
  for (std::size_t i = 0; i < rgbs.size(); ++i)
    for (std::size_t j = i + 1; j < rgbs.size(); ++j) {
      const Rgb& c = rgbs[i];
      const float dr = rgbs[j].r - c.r, dg = rgbs[j].g - c.g, db = rgbs[j].b - c.b;
      const float m = dr * dr + dg * dg + db * db;
      const float pr = p.r - c.r, pg = p.g - c.g, pb = p.b - c.b;
      float sq;
      if (m <= 0) {
        sq = pr * pr + pg * pg + pb * pb;
      } else {
        // t is where p falls between the two colours, held to the segment's ends. From (0,0,0) to
        // (200,0,0), p = (100,20,0) gives t = 0.5 and sq = 400, within the limit of 1024.
        const float t = std::clamp((pr * dr + pg * dg + pb * db) / m, 0.0f, 1.0f);
        const float er = p.r - (c.r + t * dr), eg = p.g - (c.g + t * dg), eb = p.b - (c.b + t * db);
        sq = er * er + eg * eg + eb * eb;
      }
      if (sq <= 1024.0f) return true;
    }
  return false;
}

}  // namespace palette
