// The ink mask: lighting evened out by dividing by a local paper estimate,
// a cut-off chosen, specks removed.
#include <algorithm>
#include <cmath>

#include "zarvik-core/base/numeric.h"
#include "zarvik-trace/centerline/centerline.h"

namespace centerline {

// Maximum over radius values on both sides of each position, in time that doesn't grow with the
// radius. The signal must not lie in scratch or out, as both are overwritten.
void running_max(std::span<const std::uint8_t> signal, std::uint64_t radius, std::vector<std::uint8_t>& scratch,
                 std::vector<std::uint8_t>& out) {
  out.clear();
  const std::uint64_t n = signal.size();
  if (n == 0) return;
  const std::uint64_t d = 2 * radius + 1, m = n + 2 * radius;
  // One list holds the padded signal, the block prefix maxima and the block suffix maxima.
  scratch.resize(3 * m);
  // The pointers are taken after the resize, which may move the storage.
  std::uint8_t* pad = scratch.data();
  std::uint8_t* pre = pad + m;
  std::uint8_t* suf = pre + m;
  // Repeating the end values gives every position a full window without adding a new maximum.
  std::fill(pad, pad + radius, signal[0]);
  std::copy(signal.begin(), signal.end(), pad + radius);
  std::fill(pad + radius + n, pad + m, signal[n - 1]);
  // Within each block of d values, pre holds the maximum from the block's start and suf the
  // maximum to its end.
  for (std::uint64_t b = 0; b < m; b += d) {
    const std::uint64_t e = std::min(b + d, m);
    pre[b] = pad[b];
    for (std::uint64_t i = b + 1; i < e; ++i) pre[i] = std::max(pre[i - 1], pad[i]);
    suf[e - 1] = pad[e - 1];
    for (std::uint64_t i = e - 1; i > b; --i) suf[i - 1] = std::max(suf[i], pad[i - 1]);
  }
  out.resize(n);
  // The window of i is pad[i .. i+d-1] and touches at most two blocks, so one suffix and one
  // prefix cover it. For 3 1 4 1 5 with radius 1, position 1 joins suf = 3 and pre = 4 into 4.
  for (std::uint64_t i = 0; i < n; ++i) out[i] = std::max(suf[i], pre[i + d - 1]);
}

std::uint64_t window_radius(std::uint32_t w, std::uint32_t h) {
  // A longer side of 1000 gives 25; 200 would give 5 and is raised to 8; 10000 would give 250 and
  // is cut to 200.
  return std::clamp<std::uint64_t>(std::max(w, h) / 40, 8, 200);
}

std::uint64_t speck_size(double factor, std::uint64_t filter_speckle) {
  // Factor 1.5 with 4 gives 6. A zero, negative or NaN product gives 0, which switches speck
  // removal off.
  const double v = factor * static_cast<double>(std::min<std::uint64_t>(filter_speckle, 16));
  return v > 0 ? kv::saturate_round<std::uint64_t>(v) : 0;
}

namespace {

// Mean over the window clipped at the line's ends, through running sums.
void box_mean_line(const std::uint8_t* v, std::uint64_t step, std::uint64_t n, std::uint64_t r,
                   std::vector<std::uint32_t>& sum, std::uint8_t* out, std::uint64_t out_step) {
  sum[0] = 0;
  // sum[i] is the total before position i, so the list needs n + 1 entries and a window costs one
  // subtraction.
  for (std::uint64_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + v[i * step];
  for (std::uint64_t x = 0; x < n; ++x) {
    const std::uint64_t left = std::min(x, r), right = std::min(x + r + 1, n);
    // The divisor shrinks at the ends: with r = 2 and n = 10, position 0 averages 3 values and
    // position 5 averages 5.
    const auto count = static_cast<std::uint32_t>(right - x + left);
    out[x * out_step] = static_cast<std::uint8_t>((sum[right] - sum[x - left]) / count);
  }
}

// Clears every 8-connected component whose bounding box is below s both ways.
void remove_specks(Plane& p, std::uint64_t s) {
  const std::uint64_t W = p.w;
  const std::int64_t iw = static_cast<std::int64_t>(W);
  // The neighbour steps have no bounds checks. They rely on the empty one-cell frame that ink_mask
  // adds: only set cells are expanded, so a step can reach the frame but not pass it.
  const std::int64_t off[8] = {-iw, -iw + 1, 1, iw + 1, iw, iw - 1, -1, -iw - 1};
  std::vector<std::uint8_t> seen(p.cells.size(), 0);
  std::vector<std::uint64_t> stack, component;
  for (std::uint64_t k = 1; k + 1 < p.h; ++k)
    for (std::uint64_t c = 1; c + 1 < W; ++c) {
      const std::uint64_t at = k * W + c;
      if (!p.cells[at] || seen[at]) continue;
      seen[at] = 1;
      stack.assign(1, at);
      component.clear();
      std::uint64_t c0 = c, c1 = c, k0 = k, k1 = k;
      while (!stack.empty()) {
        const std::uint64_t q = stack.back();
        stack.pop_back();
        component.push_back(q);
        const std::uint64_t qc = q % W, qk = q / W;
        c0 = std::min(c0, qc), c1 = std::max(c1, qc), k0 = std::min(k0, qk), k1 = std::max(k1, qk);
        for (const auto o : off) {
          const std::uint64_t nb = static_cast<std::uint64_t>(static_cast<std::int64_t>(q) + o);
          // Marked when pushed, not when popped, so a cell enters the stack once.
          if (p.cells[nb] && !seen[nb]) seen[nb] = 1, stack.push_back(nb);
        }
      }
      if (c1 - c0 + 1 < s && k1 - k0 + 1 < s)
        for (const auto q : component) p.cells[q] = 0;
    }
}

}  // namespace

kv::Result<Plane> ink_mask(const image::Raster& r, std::uint8_t threshold, std::uint64_t speck) {
  const std::uint64_t w = r.width, h = r.height, n = w * h;
  const auto grey = zarvik_trace::grey_on_white(r);
  const std::uint64_t rad = window_radius(r.width, r.height);

  // Local maximum: rows into `rows`, then columns back into `bg`.
  std::vector<std::uint8_t> rows(n), bg(n), scratch, out, column(h);
  for (std::uint64_t y = 0; y < h; ++y) {
    running_max(std::span(grey).subspan(y * w, w), rad, scratch, out);
    std::copy(out.begin(), out.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  for (std::uint64_t x = 0; x < w; ++x) {
    // running_max needs contiguous values, so each column is copied out first.
    for (std::uint64_t y = 0; y < h; ++y) column[y] = rows[y * w + x];
    running_max(column, rad, scratch, out);
    for (std::uint64_t y = 0; y < h; ++y) bg[y * w + x] = out[y];
  }
  // Box mean of the local maximum, rows then columns.
  std::vector<std::uint32_t> sum(std::max(w, h) + 1);
  // The two buffers trade roles, and the finished paper estimate ends up in bg again.
  for (std::uint64_t y = 0; y < h; ++y) box_mean_line(&bg[y * w], 1, w, rad, sum, &rows[y * w], 1);
  for (std::uint64_t x = 0; x < w; ++x) box_mean_line(&rows[x], w, h, rad, sum, &bg[x], w);

  std::vector<std::uint8_t> norm(n);
  for (std::uint64_t i = 0; i < n; ++i)
    norm[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, grey[i] * 255u / std::max<std::uint32_t>(bg[i], 128)));
  const std::uint8_t t = threshold != 0 ? threshold : zarvik_trace::otsu_threshold(norm);

  // The frame of one empty cell shifts each pixel by one in both directions, so users of the plane
  // must allow for it.
  Plane p{w + 2, h + 2, zarvik_trace::Mask((w + 2) * (h + 2), 0)};
  for (std::uint64_t y = 0; y < h; ++y)
    for (std::uint64_t x = 0; x < w; ++x) p.cells[(y + 1) * p.w + x + 1] = norm[y * w + x] < t ? 1 : 0;
  // A size of 1 could remove nothing, as every component is at least one cell wide.
  if (speck >= 2) remove_specks(p, speck);
  // Checked after the specks are gone, so an image of specks alone fails as well.
  if (std::find(p.cells.begin(), p.cells.end(), 1) == p.cells.end()) return kv::fail(kNoInk);
  return p;
}

}  // namespace centerline
