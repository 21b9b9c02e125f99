// The 3 x 3 median of the opaque neighbours, channel by channel. Only two
// source rows are kept aside (the image row above, already rewritten, and the
// row being rewritten); the row below is still untouched in the image.
//
// Where all nine pixels of the window are opaque, the median of each channel
// comes from the window's sorted columns: with each column of three sorted
// into low, middle and high, the median of the nine is the median of (the
// largest low, the median of the middles, the smallest high). The sorted
// columns of a row are shared by the three windows that hold them, and the
// whole row is done with byte-wise minima and maxima, all four channels at
// once. Windows at the border or with a transparent pixel sort their
// samples one by one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "zarvik-trace/palette.h"

namespace palette {
namespace {

using Byte = std::uint8_t;

Byte med3(Byte a, Byte b, Byte c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The median of the opaque pixels among rows (above, row, below), each of
// which may be absent, at column x.
void median_by_sorting(const Byte* above, const Byte* row, const Byte* below, std::size_t w, std::size_t x,
                       Byte* out) {
  Byte s[3][9];
  int n = 0;
  for (const Byte* r : {above, row, below}) {
    if (!r) continue;
    for (std::size_t xx = x == 0 ? 0 : x - 1; xx <= std::min(w - 1, x + 1); ++xx) {
      const Byte* p = r + xx * 4;
      if (p[3] < 128) continue;
      for (int c = 0; c < 3; ++c) {
        // Insertion keeps each list sorted without a per-pixel allocation.
        int k = n;
        while (k > 0 && s[c][k - 1] > p[c]) s[c][k] = s[c][k - 1], --k;
        s[c][k] = p[c];
      }
      ++n;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = s[c][n / 2];
}

}  // namespace

void denoise(image::Raster& r) {
  const std::size_t w = r.width, h = r.height, stride = w * 4;
  if (w == 0 || h == 0) return;
  std::uint32_t colour_bytes;  // red, green and blue of a pixel word, in memory order
  const Byte mask[4] = {0xff, 0xff, 0xff, 0};
  std::memcpy(&colour_bytes, mask, 4);
  std::vector<Byte> above(stride), row(stride), lo(stride), mid(stride), hi(stride), med(stride);
  std::vector<Byte> column_opaque(w);
  for (std::size_t y = 0; y < h; ++y) {
    Byte* out = &r.rgba[y * stride];
    std::swap(above, row);
    std::memcpy(row.data(), out, stride);
    const Byte* up = y > 0 ? above.data() : nullptr;
    const Byte* down = y + 1 < h ? out + stride : nullptr;
    const bool full = up && down && w >= 3;
    if (full) {
      for (std::size_t i = 0; i < stride; ++i) {
        const Byte a = up[i], b = row[i], c = down[i];
        const Byte l = std::min(a, b), u = std::max(a, b);
        lo[i] = std::min(l, c);
        hi[i] = std::max(u, c);
        mid[i] = std::max(l, std::min(u, c));
      }
      for (std::size_t i = 4; i + 4 < stride; ++i)
        med[i] = med3(std::max(std::max(lo[i - 4], lo[i]), lo[i + 4]), med3(mid[i - 4], mid[i], mid[i + 4]),
                      std::min(std::min(hi[i - 4], hi[i]), hi[i + 4]));
      Byte least_alpha = 255;
      for (std::size_t x = 0; x < w; ++x) least_alpha = std::min(least_alpha, lo[x * 4 + 3]);
      const bool all_opaque = least_alpha >= 128;
      if (!all_opaque)
        for (std::size_t x = 0; x < w; ++x) column_opaque[x] = lo[x * 4 + 3] >= 128;
      if (all_opaque) {
        // The usual case: every inner pixel takes its window's median, alpha stays.
        for (std::size_t x = 1; x + 1 < w; ++x) {
          std::uint32_t m, o;
          std::memcpy(&m, &med[x * 4], 4);
          std::memcpy(&o, &row[x * 4], 4);
          m = (m & colour_bytes) | (o & ~colour_bytes);
          std::memcpy(&out[x * 4], &m, 4);
        }
        median_by_sorting(up, row.data(), down, w, 0, out);
        median_by_sorting(up, row.data(), down, w, w - 1, out + (w - 1) * 4);
        continue;
      }
    }
    for (std::size_t x = 0; x < w; ++x) {
      if (row[x * 4 + 3] < 128) continue;
      Byte* p = out + x * 4;
      if (full && x > 0 && x + 1 < w && column_opaque[x - 1] && column_opaque[x] && column_opaque[x + 1]) {
        p[0] = med[x * 4], p[1] = med[x * 4 + 1], p[2] = med[x * 4 + 2];
      } else {
        median_by_sorting(up, row.data(), down, w, x, p);
      }
    }
  }
}

}  // namespace palette
