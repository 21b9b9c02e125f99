/*
 * Turns RGBA rasters into grey levels and one-byte-per-pixel masks, and reshapes those masks. Grey
 * levels feed a threshold chosen from their histogram; other masks come from alpha or from a flood
 * fill that starts at the image border. Masks are row-major without padding, so pixel (x, y) is
 * entry y * w + x and its colour starts at four times that index. Growing and shrinking a mask
 * both rest on one distance field.
 */
#include "zarvik-trace/masks.h"

#include <algorithm>
#include <cmath>

namespace zarvik_trace {
namespace {

// Distance of a pixel for which no set pixel has been found. It stays in place throughout when the
// mask is empty, and lies far above real pixel distances.
constexpr float unreached = 1e9f;

// Composites the pixel over white and then takes its luma, so a fully transparent pixel gives 255
// whatever its RGB. Black at alpha 128 gives 255 - 128 = 127.
std::uint8_t grey_of(const std::uint8_t* p) {
  const float a = static_cast<float>(p[3]) / 255.0f;
  const float y = (0.299f * p[0] + 0.587f * p[1]) + 0.114f * p[2];
  const float v = (1.0f - a) * 255.0f + y * a;
  // v >= 0, and v + 0.5 is exact in double: truncating it rounds half away
  // from zero like std::round, without the library call.
  return static_cast<std::uint8_t>(std::min(255.0, static_cast<double>(v) + 0.5));
}

bool white_enough(const std::uint8_t* p, std::uint8_t t) { return p[0] >= t && p[1] >= t && p[2] >= t; }

// Flood through 4-neighbours from the pending stack; a pixel is set when pushed.
void grow(const image::Raster& r, Mask& m, std::vector<std::size_t>& stack, std::uint8_t t) {
  const std::size_t w = r.width, h = r.height;
  auto push = [&](std::size_t i) {
    if (!m[i] && white_enough(&r.rgba[i * 4], t)) m[i] = 1, stack.push_back(i);
  };
  while (!stack.empty()) {
    std::size_t i = stack.back();
    stack.pop_back();
    std::size_t x = i % w, y = i / w;
    if (x > 0) push(i - 1);
    if (x + 1 < w) push(i + 1);
    if (y > 0) push(i - w);
    if (y + 1 < h) push(i + w);
  }
}

}  // namespace

std::vector<std::uint8_t> grey_on_white(const image::Raster& r) {
  // Scans are mostly opaque greys, whose level depends on one byte.
  std::uint8_t opaque_grey[256];
  for (int v = 0; v < 256; ++v) {
    const std::uint8_t p[4] = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
    opaque_grey[v] = grey_of(p);
  }
  std::vector<std::uint8_t> g(std::size_t{r.width} * r.height);
  for (std::size_t i = 0; i < g.size(); ++i) {
    const std::uint8_t* p = &r.rgba[i * 4];
    // The table was filled by grey_of itself, so the shortcut returns the same level as the full
    // computation.
    g[i] = p[3] == 255 && p[0] == p[1] && p[1] == p[2] ? opaque_grey[p[0]] : grey_of(p);
  }
  return g;
}

// Tries each split of the histogram into levels 0..i and the rest, and keeps the one with the
// largest between-class variance. It returns k + 1 because the caller takes grey < t as ink, which
// puts level k on the dark side. With only levels 0 and 255 present, splits 0 to 254 tie, the
// strict comparison keeps the first, and the result is 1.
std::uint8_t otsu_threshold(const std::vector<std::uint8_t>& grey) {
  std::uint64_t count[256] = {};
  for (auto v : grey) ++count[v];
  const double n = static_cast<double>(grey.size());
  double s = 0;
  for (int i = 0; i < 256; ++i) s += static_cast<double>(i) * static_cast<double>(count[i]);
  double wb = 0, sum_b = 0, best = 0;
  int k = 0;
  for (int i = 0; i < 256; ++i) {
    wb += static_cast<double>(count[i]);
    // Skips splits with an empty dark class, and the break below ends at an empty bright one;
    // either would divide by zero.
    if (wb == 0) continue;
    const double wf = n - wb;
    if (wf == 0) break;
    sum_b += static_cast<double>(i) * static_cast<double>(count[i]);
    const double mb = sum_b / wb, mf = (s - sum_b) / wf;
    const double v = ((wf * wb) * (mb - mf)) * (mb - mf);
    if (v > best) best = v, k = i;
  }
  return static_cast<std::uint8_t>(std::min(k + 1, 255));
}

// Flips each pixel that differs from all of its up to eight neighbours, so both black specks and
// white pinholes go. Two touching specks, even diagonally, protect each other.
void drop_lone_pixels(Mask& mask, std::uint32_t w, std::uint32_t h) {
  // A 1 x 1 mask has no neighbours, so its pixel would count as alone and be flipped.
  if (w < 2 && h < 2) return;
  // Decided on the mask as it came: flipping one speck never spares or
  // condemns its neighbour.
  std::vector<std::size_t> lone;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t{y} * w + x;
      bool alone = true;
      for (std::uint32_t yy = y == 0 ? 0 : y - 1; alone && yy <= std::min(h - 1, y + 1); ++yy)
        for (std::uint32_t xx = x == 0 ? 0 : x - 1; alone && xx <= std::min(w - 1, x + 1); ++xx)
          if ((xx != x || yy != y) && (mask[std::size_t{yy} * w + xx] != 0) == (mask[i] != 0)) alone = false;
      if (alone) lone.push_back(i);
    }
  for (std::size_t i : lone) mask[i] = mask[i] ? 0 : 1;
}

Mask alpha_mask(const image::Raster& r, std::uint8_t threshold) {
  Mask m(std::size_t{r.width} * r.height);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = r.rgba[i * 4 + 3] >= threshold ? 1 : 0;
  return m;
}

// Marks near-white pixels connected to the border through 4-neighbours. White enclosed by darker
// pixels, such as the hole of a ring, stays unmarked. Alpha is not consulted, so transparent
// pixels are judged by their RGB.
Mask background_mask(const image::Raster& r, std::uint8_t threshold) {
  const std::size_t w = r.width, h = r.height;
  Mask m(w * h, 0);
  if (w == 0 || h == 0) return m;
  std::vector<std::size_t> stack;
  // Marking on push keeps the corners, which both border loops visit, from entering the stack
  // twice.
  auto seed = [&](std::size_t i) {
    if (!m[i] && white_enough(&r.rgba[i * 4], threshold)) m[i] = 1, stack.push_back(i);
  };
  for (std::size_t x = 0; x < w; ++x) seed(x), seed((h - 1) * w + x);
  for (std::size_t y = 0; y < h; ++y) seed(y * w), seed(y * w + w - 1);
  grow(r, m, stack, threshold);
  // The second flood restarts from everything found and accepts slightly darker pixels, eating
  // into the soft fringe around the subject: threshold 240 continues at 228. Below 12 the level
  // stops at 0, as 5 - 12 would wrap to 249.
  const std::uint8_t t2 = threshold < 12 ? 0 : static_cast<std::uint8_t>(threshold - 12);
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i]) stack.push_back(i);
  grow(r, m, stack, t2);
  return m;
}

// Approximates each pixel's distance to the nearest set pixel in two sweeps. The first carries
// distances from above and the left, the second from below and the right, so the second needs the
// first one's finished values. Straight steps cost 1 and diagonal ones 4/3, so an offset of (2, 1)
// measures 2.33 against a true 2.24.
std::vector<float> distance_field(const Mask& mask, std::uint32_t w32, std::uint32_t h32) {
  const std::size_t w = w32, h = h32;
  std::vector<float> d(w * h);
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = mask[i] ? 0.0f : unreached;
  const float diag = 4.0f / 3.0f;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      float& v = d[y * w + x];
      if (y > 0) {
        v = std::min(v, d[(y - 1) * w + x] + 1.0f);
        if (x > 0) v = std::min(v, d[(y - 1) * w + x - 1] + diag);
        if (x + 1 < w) v = std::min(v, d[(y - 1) * w + x + 1] + diag);
      }
      if (x > 0) v = std::min(v, d[y * w + x - 1] + 1.0f);
    }
  for (std::size_t y = h; y-- > 0;)
    for (std::size_t x = w; x-- > 0;) {
      float& v = d[y * w + x];
      if (y + 1 < h) {
        v = std::min(v, d[(y + 1) * w + x] + 1.0f);
        if (x > 0) v = std::min(v, d[(y + 1) * w + x - 1] + diag);
        if (x + 1 < w) v = std::min(v, d[(y + 1) * w + x + 1] + diag);
      }
      if (x + 1 < w) v = std::min(v, d[y * w + x + 1] + 1.0f);
    }
  return d;
}

// Grows the mask for positive o and shrinks it for negative o by growing its complement. An offset
// of 1 adds the four direct neighbours but not the diagonals at 1.33. Nothing outside the image
// counts as unset, so a shape touching the edge is not eroded from that side. Zero and NaN return
// the mask unchanged.
Mask offset_mask(const Mask& mask, std::uint32_t w, std::uint32_t h, double o) {
  const float dist = static_cast<float>(std::fabs(o));
  Mask out = mask;
  if (o > 0) {
    auto d = distance_field(mask, w, h);
    for (std::size_t i = 0; i < out.size(); ++i)
      if (d[i] <= dist) out[i] = 1;
  } else if (o < 0) {
    Mask inv(mask.size());
    for (std::size_t i = 0; i < inv.size(); ++i) inv[i] = mask[i] ? 0 : 1;
    auto d = distance_field(inv, w, h);
    for (std::size_t i = 0; i < out.size(); ++i)
      if (d[i] <= dist) out[i] = 0;
  }
  return out;
}

}  // namespace zarvik_trace
