// The vexel pattern's layers: smoothing, tone bands or palette colours, and
// the absorption of small regions into their neighbours.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zarvik-trace/vexel/vexel.h"

namespace vexel {

void box_blur(std::vector<double>& plane, std::uint32_t w, std::uint32_t h, std::uint32_t radius,
              std::uint32_t passes) {
  if (w == 0 || h == 0 || radius == 0) return;
  const auto r = static_cast<std::int64_t>(radius);
  const double width = 2.0 * static_cast<double>(radius) + 1;
  std::vector<double> line;
  // One line of n samples `stride` apart starting at `first`.
  auto blur_line = [&](std::size_t first, std::size_t stride, std::int64_t n) {
    // The line is copied out because the results overwrite plane while later windows still need
    // the old values.
    line.resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) line[i] = plane[first + static_cast<std::size_t>(i) * stride];
    auto s = [&](std::int64_t i) { return line[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, n - 1))]; };
    double sum = 0;
    for (std::int64_t i = -r; i <= r; ++i) sum += s(i);
    plane[first] = sum / width;
    for (std::int64_t i = 1; i < n; ++i) {
      // Moves the window one place: the sample entering at i + r is added and the one leaving at i
      // - r - 1 is taken off.
      sum += s(i + r);
      sum -= s(i - r - 1);
      plane[first + static_cast<std::size_t>(i) * stride] = sum / width;
    }
  };
  for (std::uint32_t pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < h; ++y) blur_line(std::size_t{y} * w, 1, w);
    for (std::uint32_t x = 0; x < w; ++x) blur_line(x, w, h);
  }
}

std::vector<double> channel_plane(const image::Raster& img, unsigned channel) {
  std::vector<double> out(img.rgba.size() / 4);
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = img.rgba[k * 4 + channel];
  return out;
}

std::map<std::uint32_t, std::uint16_t> palette_index(const palette::Palette& p) {
  std::map<std::uint32_t, std::uint16_t> index;
  for (std::size_t k = 0; k < p.entries.size(); ++k) {
    const auto& e = p.entries[k];
    // If two entries pack to the same colour, the later one keeps the index.
    index[palette::pack(e.r, e.g, e.b)] = static_cast<std::uint16_t>(k);
  }
  return index;
}

std::vector<std::uint16_t> label_pixels(const image::Raster& img, const palette::Palette& p,
                                        const std::map<std::uint32_t, std::uint16_t>& index) {
  std::vector<std::uint16_t> labels(img.rgba.size() / 4, no_label);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const std::uint8_t* px = &img.rgba[k * 4];
    // Pixels under half opacity keep no_label, so they join no colour layer.
    if (px[3] < 128) continue;
    const std::uint32_t c = palette::pack(px[0], px[1], px[2]);
    // An exact match avoids the nearest-colour search, which is left for colours the palette does
    // not hold.
    if (auto it = index.find(c); it != index.end()) labels[k] = it->second;
    else if (auto e = palette::nearest_entry(p, c)) labels[k] = static_cast<std::uint16_t>(*e);
  }
  return labels;
}

std::vector<std::uint16_t> lightness_order(const palette::Palette& p) {
  // Lightness keys in the total order of floats.
  std::vector<std::int32_t> key(p.entries.size());
  for (std::size_t k = 0; k < key.size(); ++k) {
    const auto& e = p.entries[k];
    const float l = palette::srgb_to_lab(palette::pack(e.r, e.g, e.b)).l;
    std::int32_t b;
    std::memcpy(&b, &l, sizeof b);
    // The bits of non-negative floats already rise with their value as integers. For negative ones
    // the larger magnitude has the larger low bits, so these are flipped. This puts -0.0 at -1,
    // just below +0.0 at 0, and leaves no unordered values to upset the sort.
    key[k] = b < 0 ? b ^ 0x7fffffff : b;
  }
  std::vector<std::uint16_t> order(key.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint16_t>(k);
  // Lightest first; being stable, the sort leaves equal keys in palette order.
  std::stable_sort(order.begin(), order.end(), [&](std::uint16_t a, std::uint16_t b) { return key[a] > key[b]; });
  return order;
}

std::vector<VexelLayer> color_layers(const std::vector<std::uint16_t>& order, const std::vector<std::uint16_t>& labels,
                                     const palette::Palette& p) {
  std::vector<VexelLayer> layers;
  // Walks the order backwards, so the darkest colour becomes layer 0 with rank 0, as in
  // tone_layers.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    VexelLayer layer;
    layer.region.resize(labels.size());
    // A pixel whose label is not in order belongs to no layer and stays blank.
    for (std::size_t k = 0; k < labels.size(); ++k) layer.region[k] = labels[k] == *it;
    // Colour layers do not nest, so each covers just its own pixels.
    layer.cover = layer.region;
    layer.rank = layers.size();
    const auto& e = p.entries[*it];
    layer.color = halftone::Rgb{e.r, e.g, e.b};
    layers.push_back(std::move(layer));
  }
  return layers;
}

// Cuts the blurred darkness into equal bands and returns one layer per band, darkest first.
// darkness is taken by value because the blur works in place.
std::vector<VexelLayer> tone_layers(std::vector<double> darkness, std::uint32_t w, std::uint32_t h,
                                    std::uint32_t radius, std::uint32_t levels, bool paper) {
  box_blur(darkness, w, h, radius, 3);
  const std::uint32_t L = std::max<std::uint32_t>(levels, 1);
  std::vector<std::uint32_t> level(darkness.size());
  for (std::size_t k = 0; k < level.size(); ++k) {
    // With L = 4, a darkness of 0.6 falls in band floor(2.4) = 2, and 1.0 gives 4, which is held
    // to 3. The value is limited before the cast so that the conversion stays in range, and
    // negatives and NaN go to band 0.
    const double q = std::floor(darkness[k] * L);
    level[k] = q > 0 ? std::min(static_cast<std::uint32_t>(std::min(q, double(L))), L - 1) : 0;
  }
  // With paper set, the lightest band is left undrawn.
  const std::uint32_t lowest = paper ? 1 : 0;
  std::vector<VexelLayer> layers;
  // The test sees k before the decrement, so L = 4 with lowest = 1 visits 3, 2, 1. With L = 1 and
  // paper set no layer results.
  for (std::uint32_t k = L; k-- > lowest;) {
    VexelLayer layer;
    layer.region.resize(level.size());
    layer.cover.resize(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
      layer.region[i] = level[i] == k;
      // Covers include the darker bands and so nest: each layer's cover contains those of the
      // layers before it.
      layer.cover[i] = level[i] >= k;
    }
    layer.rank = L - 1 - k;
    layers.push_back(std::move(layer));
  }
  return layers;
}

// Gives connected regions smaller than min_area to the neighbour they share the most border with,
// then rebuilds the masks. It works on one owner index per pixel, so the regions stay disjoint.
void absorb_small_regions(std::vector<VexelLayer>& layers, std::uint32_t w, std::uint32_t h, std::uint64_t min_area,
                          bool colour_mode) {
  if (layers.empty() || min_area <= 1) return;
  const std::size_t n = std::size_t{w} * h;
  // Pixels in no layer get an owner index of their own. They are treated like a region, so small
  // blank holes can be filled and small specks can turn blank.
  const auto none = static_cast<std::uint16_t>(layers.size());
  std::vector<std::uint16_t> owner(n, none);
  for (std::size_t k = 0; k < layers.size(); ++k)
    for (std::size_t i = 0; i < n; ++i)
      if (layers[k].region[i]) owner[i] = static_cast<std::uint16_t>(k);

  std::vector<std::uint8_t> visited(n);
  std::vector<std::size_t> stack, component;
  std::vector<std::uint64_t> counts(layers.size() + 1);
  // Left, right, up, down; none across the image border.
  auto neighbours = [&](std::size_t i, auto&& f) {
    const std::size_t x = i % w, y = i / w;
    if (x > 0) f(i - 1);
    if (x + 1 < w) f(i + 1);
    if (y > 0) f(i - w);
    if (y + 1 < h) f(i + w);
  };
  // A merged area is measured as a whole only in the next pass, since visited pixels are not
  // entered again in this one. Three passes bound the work, and a pass without changes ends it
  // early.
  for (int pass = 0; pass < 3; ++pass) {
    bool changed = false;
    std::fill(visited.begin(), visited.end(), 0);
    for (std::size_t start = 0; start < n; ++start) {
      if (visited[start]) continue;
      const std::uint16_t own = owner[start];
      component.clear();
      stack.assign(1, start);
      visited[start] = 1;
      while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        component.push_back(i);
        neighbours(i, [&](std::size_t j) {
          if (!visited[j] && owner[j] == own) {
            // Marking on push, not on pop, keeps a pixel from entering the stack twice.
            visited[j] = 1;
            stack.push_back(j);
          }
        });
      }
      if (component.size() >= min_area) continue;
      std::fill(counts.begin(), counts.end(), 0);
      bool any = false;
      for (std::size_t i : component)
        neighbours(i, [&](std::size_t j) {
          if (owner[j] != own) {
            // Counts contacts, not distinct pixels: a neighbour touching two pixels of the
            // component votes twice, so the total measures shared border length.
            ++counts[owner[j]];
            any = true;
          }
        });
      // A component with no foreign neighbour fills the whole image and has nothing to join.
      if (!any) continue;
      std::size_t winner = 0;
      // Ties go to the lowest index, the darker layer. The component's own count stays 0, so it
      // cannot win.
      for (std::size_t o = 1; o < counts.size(); ++o)
        if (counts[o] > counts[winner]) winner = o;
      for (std::size_t i : component) owner[i] = static_cast<std::uint16_t>(winner);
      changed = true;
    }
    if (!changed) break;
  }
  for (std::size_t k = 0; k < layers.size(); ++k) {
    auto& layer = layers[k];
    for (std::size_t i = 0; i < n; ++i) {
      layer.region[i] = owner[i] == k;
      // Lower indices are darker, so owner <= k restores the nested covers of the tone bands.
      // Unowned pixels hold an index above every k and stay uncovered.
      layer.cover[i] = colour_mode ? layer.region[i] : owner[i] <= k;
    }
  }
}

namespace {
// round() halves away from zero, then at least 0, as a count.
std::uint64_t rounded_count(double v) {
  const double r = std::round(v);
  // The negated test also turns NaN into 0.
  if (!(r > 0)) return 0;
  // The cap comes before the cast to keep it defined, and 4e9 still fits in 32 bits.
  return r >= 4e9 ? 4'000'000'000ULL : static_cast<std::uint64_t>(r);
}
}  // namespace

std::vector<VexelLayer> build_layers(const halftone::DarknessField& field, const image::Raster& img,
                                     const halftone::HalftoneOptions& opts, double work_scale) {
  const std::uint32_t w = field.width, h = field.height;
  // Limiting the radius to w + h bounds the first window sum of each blurred line, however large
  // the smoothing option is.
  const auto radius = static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded_count(opts.smooth * work_scale), w + h));
  std::vector<VexelLayer> layers;
  if (!opts.colors) {
    layers = tone_layers(field.values, w, h, radius, opts.levels, opts.paper);
  } else {
    // The quantiser recolours its input, so it gets the smoothed copy; the
    // flat fills read their mean colours from the untouched image.
    image::Raster copy = img;
    if (radius > 0)
      for (unsigned c = 0; c < 3; ++c) {
        auto plane = channel_plane(copy, c);
        box_blur(plane, w, h, radius, 3);
        // Rounds to nearest before narrowing, since the cast alone would cut 99.7 down to 99.
        for (std::size_t k = 0; k < plane.size(); ++k)
          copy.rgba[k * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::round(plane[k]), 0.0, 255.0));
      }
    const palette::Palette pal = palette::quantize(copy, std::max<std::uint32_t>(opts.levels, 1));
    // Labelling has to follow quantize, because it looks up the copy's recoloured pixels in the
    // finished palette.
    const auto labels = label_pixels(copy, pal, palette_index(pal));
    auto order = lightness_order(pal);
    // The first entry is the lightest. Dropping it leaves its pixels in no layer, so they show as
    // bare paper.
    if (opts.paper && !order.empty()) order.erase(order.begin());
    layers = color_layers(order, labels, pal);
  }
  // The option is a side length, so the area limit is its square: a side of 3 at scale 2 gives 6 *
  // 6 = 36 pixels.
  const double side = std::max(opts.min_region * work_scale, 0.0);
  absorb_small_regions(layers, w, h, rounded_count(side * side), opts.colors);
  return layers;
}

}  // namespace vexel
