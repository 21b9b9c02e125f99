/*
 * Reduces an image to a small palette and rewrites its pixels in place. Colours are learnt from
 * flat pixels, away from soft edges, by kmeans; in the automatic mode close clusters merge, and
 * colours that neither a cluster nor a blend accounts for get a second search. Cluster numbers
 * then spread from flat pixels to their neighbours, so edge pixels tend to join a colour they
 * touch. Finally the clusters in use become palette entries sorted by pixel count, a background
 * far from them is chosen, and the image is repainted with alpha 0 or 255.
 */
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "zarvik-trace/palette.h"

namespace palette {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

std::vector<Lab> sample_every(const std::vector<std::size_t>& idx, const std::vector<Lab>& lab) {
  // Integer division keeps the list below 120000 samples: 150000 pixels give stride 2 and 75000
  // samples, while 119999 give stride 1 and are kept whole.
  std::size_t stride = idx.size() / 60000;
  if (stride == 0) stride = 1;
  std::vector<Lab> out;
  for (std::size_t i = 0; i < idx.size(); i += stride) out.push_back(lab[idx[i]]);
  return out;
}

std::size_t nearest_of(const std::vector<Cluster>& cl, const Lab& x) {
  std::size_t best = none;
  float best_d = 0;
  for (std::size_t i = 0; i < cl.size(); ++i) {
    const float d = distance(x, cl[i].centre);
    if (best == none || d < best_d) best = i, best_d = d;
  }
  return best;
}

// Lab of a packed colour, remembered per colour: pictures repeat their
// colours far more often than they hold distinct ones.
class LabCache {
 public:
  LabCache() : slots_(std::size_t{1} << 16) {}
  const Lab& get(std::uint32_t packed) {
    // The top 16 bits of the wrapped product pick one of the 65536 slots. Colours sharing a slot
    // overwrite each other, so the returned reference is good only until the next get.
    Slot& s = slots_[(packed * 2654435761u) >> 16];
    if (s.key != packed) s.key = packed, s.lab = srgb_to_lab(packed);
    return s.lab;
  }

 private:
  struct Slot {
    std::uint32_t key = 0xffffffffu;  // never a packed colour
    Lab lab;
  };
  std::vector<Slot> slots_;
};

// A pure function of a pixel's colour, asked again only when the colour
// changes (flat pictures come in long runs).
template <class T, class F>
struct LastColour {
  F compute;
  std::uint32_t key = 0xffffffffu;
  T value{};
  // packed must be the colour of pixel i, since a repeated colour returns the stored value without
  // looking at i.
  T operator()(std::uint32_t packed, std::size_t i) {
    if (packed != key) key = packed, value = compute(i);
    return value;
  }
};
template <class T, class F>
LastColour<T, F> last_colour(F f) {
  return {std::move(f)};
}

Rgb rgb_of(std::uint32_t packed) {
  return {static_cast<float>(packed & 0xff), static_cast<float>((packed >> 8) & 0xff),
          static_cast<float>((packed >> 16) & 0xff)};
}

}  // namespace

Palette quantize(image::Raster& img, std::uint32_t colors) {
  const std::size_t w = img.width, h = img.height, n = w * h;
  std::vector<std::uint8_t> opaque(n);
  std::vector<Lab> lab(n);
  std::vector<std::uint32_t> packed(n);
  {
    LabCache cache;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* p = &img.rgba[i * 4];
      opaque[i] = p[3] >= 128;
      packed[i] = pack(p[0], p[1], p[2]);
      lab[i] = cache.get(packed[i]);
    }
  }
  auto rgb = [&](std::size_t i) { return rgb_of(packed[i]); };
  // Flat pixels: within 20 of every opaque 4-neighbour in each channel.
  std::size_t opaque_count = 0;
  std::vector<std::size_t> flat, all_opaque;
  flat.reserve(n), all_opaque.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!opaque[i]) continue;
    ++opaque_count;
    all_opaque.push_back(i);
    const std::size_t x = i % w;
    auto close = [&](std::size_t j) {
      if (!opaque[j]) return true;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(img.rgba[i * 4 + c]) - int(img.rgba[j * 4 + c])) > 20) return false;
      return true;
    };
    // The border tests come first and keep the neighbour index inside the image; without the tests
    // on x, a row's first pixel would be compared with the end of the row above.
    if ((x == 0 || close(i - 1)) && (x + 1 == w || close(i + 1)) && (i < w || close(i - w)) && (i + w >= n || close(i + w)))
      flat.push_back(i);
  }
  // Under 2 % of flat pixels is too thin a base: 150 of 10000 opaque ones switches to the whole
  // opaque set. If there is an opaque pixel, candidates is non-empty either way, so there will be
  // a cluster for it.
  const bool fallback = 0.02 * static_cast<double>(opaque_count) > static_cast<double>(flat.size());
  const std::vector<std::size_t>& candidates = fallback ? all_opaque : flat;
  const std::vector<Lab> samples = sample_every(candidates, lab);

  // The mean colour of the transparent pixels serves as one more blend end, for edge pixels mixed
  // with what lies under the transparency.
  std::optional<Rgb> clear_mean;
  {
    double sr = 0, sg = 0, sb = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!opaque[i]) sr += img.rgba[i * 4], sg += img.rgba[i * 4 + 1], sb += img.rgba[i * 4 + 2], ++k;
    if (k) {
      const double m = static_cast<double>(k);
      clear_mean = Rgb{static_cast<float>(sr / m), static_cast<float>(sg / m), static_cast<float>(sb / m)};
    }
  }

  std::vector<Cluster> cl;
  if (!samples.empty()) {
    if (colors > 0) {
      cl = kmeans(samples, std::min<std::uint32_t>(colors, 64));
    } else {
      cl = merge_close_clusters(kmeans(samples, 16));
      // With fallback the samples already came from the opaque pixels at large, so there is no
      // left-out group to search.
      if (!fallback) {
        std::vector<Lab> labs;
        std::vector<Rgb> rgbs;
        for (const auto& c : cl) labs.push_back(c.centre), rgbs.push_back(rgb_of(lab_to_srgb(c.centre)));
        if (clear_mean) rgbs.push_back(*clear_mean);
        std::vector<std::size_t> unexplained;
        auto explained = last_colour<bool>([&](std::size_t i) { return is_explained(lab[i], rgb(i), labs, rgbs); });
        for (std::size_t i : all_opaque)
          if (!explained(packed[i], i)) unexplained.push_back(i);
        // A few stray pixels do not earn a colour: with 50000 opaque pixels, about 50 unexplained
        // ones are needed.
        if (static_cast<double>(unexplained.size()) >= 0.001 * static_cast<double>(opaque_count)) {
          auto extra = kmeans(sample_every(unexplained, lab), 4);
          cl.insert(cl.end(), extra.begin(), extra.end());
          cl = merge_close_clusters(std::move(cl));
        }
      }
    }
  }
  std::vector<Rgb> cluster_rgb;
  for (const auto& c : cl) cluster_rgb.push_back(rgb_of(lab_to_srgb(c.centre)));

  std::vector<std::size_t> assigned(n, none);
  if (!cl.empty()) {
    auto nearest = last_colour<std::size_t>([&](std::size_t i) { return nearest_of(cl, lab[i]); });
    for (std::size_t i : candidates) assigned[i] = nearest(packed[i], i);
    std::vector<std::size_t> pending, resolved;
    // Under fallback the candidates were the whole opaque set, so nothing is pending.
    if (!fallback)
      for (std::size_t i : all_opaque)
        if (assigned[i] == none) pending.push_back(i);
    auto neighbours = [&](std::size_t i, auto&& visit) {
      const std::size_t x = i % w, y = i / w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == w) || (dy < 0 && y == 0) || (dy > 0 && y + 1 == h)) continue;
          visit(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + dy * static_cast<std::ptrdiff_t>(w) + dx));
        }
    };
    std::vector<std::size_t> met;
    // Assignments of a pass are applied after it, so every pass reads the
    // state before it (a snapshot without copying the table).
    std::vector<std::pair<std::size_t, std::size_t>> changes;
    const std::vector<std::size_t>& snapshot = assigned;
    // A pass carries assignments one pixel further from the candidates, so 8 passes reach 8 pixels
    // deep; what is still pending is handled after the second look.
    for (int pass = 0; pass < 8 && !pending.empty(); ++pass) {
      std::vector<std::size_t> next;
      changes.clear();
      for (std::size_t p : pending) {
        met.clear();
        neighbours(p, [&](std::size_t q) {
          if (!opaque[q] || snapshot[q] == none) return;
          if (std::find(met.begin(), met.end(), snapshot[q]) == met.end()) met.push_back(snapshot[q]);
        });
        if (met.empty()) {
          next.push_back(p);
          continue;
        }
        // Just the clusters met next door compete. A grey pixel between black and white areas
        // takes one of these two, even if a grey cluster exists elsewhere in the image.
        std::size_t best = met[0];
        for (std::size_t c : met)
          if (distance(lab[p], cl[c].centre) < distance(lab[p], cl[best].centre)) best = c;
        changes.emplace_back(p, best);
        resolved.push_back(p);
      }
      for (auto [p, c] : changes) assigned[p] = c;
      pending.swap(next);
    }
    changes.clear();
    const std::vector<std::size_t>& second = assigned;
    // A second look at the pixels reached by spreading: one more than 28 from its centre keeps its
    // cluster only if its colour is a blend of the clusters and transparent pixels around it, and
    // otherwise goes to the nearest cluster overall.
    for (std::size_t p : resolved) {
      if (distance(lab[p], cl[assigned[p]].centre) <= 784.0f) continue;
      std::vector<Rgb> around;
      met.clear();
      neighbours(p, [&](std::size_t q) {
        if (!opaque[q]) around.push_back(rgb(q));
      });
      neighbours(p, [&](std::size_t q) {
        if (!opaque[q] || second[q] == none) return;
        if (std::find(met.begin(), met.end(), second[q]) == met.end()) met.push_back(second[q]);
      });
      for (std::size_t c : met) around.push_back(cluster_rgb[c]);
      if (!is_explained(lab[p], rgb(p), {}, around)) changes.emplace_back(p, nearest_of(cl, lab[p]));
    }
    for (auto [p, c] : changes) assigned[p] = c;
    // Pixels beyond the reach of the passes take the nearest cluster, so from here on no opaque
    // pixel is unassigned.
    for (std::size_t i : all_opaque)
      if (assigned[i] == none) assigned[i] = nearest(packed[i], i);
  }

  // Counts in cl are of samples, so the pixels are counted afresh for the palette.
  std::vector<std::uint64_t> counts(cl.size());
  for (std::size_t i = 0; i < n; ++i)
    if (assigned[i] != none) ++counts[assigned[i]];
  Palette out;
  std::vector<std::size_t> entry_of(cl.size(), none), order;
  for (std::size_t c = 0; c < cl.size(); ++c)
    if (counts[c]) order.push_back(c);
  // Equal counts keep cluster order, which makes the palette order repeatable.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return counts[a] > counts[b]; });
  for (std::size_t c : order) {
    const std::uint32_t v = lab_to_srgb(cl[c].centre);
    entry_of[c] = out.entries.size();
    out.entries.push_back({std::uint8_t(v & 0xff), std::uint8_t((v >> 8) & 0xff), std::uint8_t((v >> 16) & 0xff), counts[c]});
  }
  if (!out.entries.empty()) {
    static constexpr std::uint8_t candidates_bg[8][3] = {{255, 0, 255}, {0, 255, 0},   {0, 0, 255}, {255, 0, 0},
                                                         {0, 255, 255}, {255, 255, 0}, {0, 0, 0},   {255, 255, 255}};
    // The background is the candidate whose nearest entry is farthest away; starting at -1 lets
    // the first one win even at distance 0, and ties keep the earlier one.
    float best = -1;
    for (const auto& cand : candidates_bg) {
      const Lab cl_lab = srgb_to_lab(pack(cand[0], cand[1], cand[2]));
      float nearest_d = 0;
      for (std::size_t e = 0; e < out.entries.size(); ++e) {
        const auto& en = out.entries[e];
        const float d = distance(cl_lab, srgb_to_lab(pack(en.r, en.g, en.b)));
        if (e == 0 || d < nearest_d) nearest_d = d;
      }
      if (nearest_d > best) best = nearest_d, std::copy(cand, cand + 3, out.background);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* p = &img.rgba[i * 4];
    if (assigned[i] != none) {
      const auto& e = out.entries[entry_of[assigned[i]]];
      p[0] = e.r, p[1] = e.g, p[2] = e.b, p[3] = 255;
    } else {
      p[0] = out.background[0], p[1] = out.background[1], p[2] = out.background[2], p[3] = 0;
    }
  }
  return out;
}

}  // namespace palette
