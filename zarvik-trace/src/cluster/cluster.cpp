#include "zarvik-trace/cluster.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "zarvik-core/geom/simplify.h"
#include "zarvik-core/svg/svgpath.h"

namespace cluster {
namespace {

constexpr std::uint32_t no_shape = 0xffffffffu;  // key of pixels that give no shape

struct Regions {
  std::vector<std::uint32_t> label;  // per pixel, then the final root
  std::vector<std::uint32_t> parent, key;
  std::vector<std::uint64_t> area;

  std::uint32_t find(std::uint32_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  }
};

std::uint32_t pixel_key(const std::uint8_t* p, bool color) {
  if (!color) return p[0] < 128 ? 0u : no_shape;
  if (p[3] == 0) return no_shape;
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

// 4-connected regions of equal key, numbered in the order of their first
// pixel in raster order. Runs of equal key along each row are joined to the
// runs above them that they touch (union-find over runs), then the pixels are
// numbered in one pass.
Regions label_regions(const image::Raster& r, bool color) {
  const std::size_t w = r.width, h = r.height, n = w * h;
  Regions g;
  g.label.resize(n);
  struct Run {
    std::uint32_t x0, x1, node;
  };
  std::vector<Run> runs, above;
  std::vector<std::uint32_t> node_parent, node_key;
  auto root = [&](std::uint32_t a) {
    while (node_parent[a] != a) a = node_parent[a] = node_parent[node_parent[a]];
    return a;
  };
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = &r.rgba[y * w * 4];
    std::uint32_t* labels = &g.label[y * w];
    runs.clear();
    for (std::uint32_t x = 0; x < w;) {
      const std::uint32_t k = pixel_key(row + std::size_t{x} * 4, color);
      std::uint32_t e = x + 1;
      while (e < w && pixel_key(row + std::size_t{e} * 4, color) == k) ++e;
      const auto node = static_cast<std::uint32_t>(node_parent.size());
      node_parent.push_back(node);
      node_key.push_back(k);
      std::fill(labels + x, labels + e, node);
      runs.push_back({x, e, node});
      x = e;
    }
    // The runs of this row and of the row above, both in x order, walked together.
    for (std::size_t i = 0, j = 0; i < runs.size() && j < above.size();) {
      const Run& a = runs[i];
      const Run& b = above[j];
      if (node_key[a.node] == node_key[b.node] && a.x0 < b.x1 && b.x0 < a.x1) {
        const std::uint32_t ra = root(a.node), rb = root(b.node);
        if (ra != rb) node_parent[std::max(ra, rb)] = std::min(ra, rb);
      }
      if (a.x1 < b.x1) ++i;
      else ++j;
    }
    std::swap(runs, above);
  }
  std::vector<std::uint32_t> id_of(node_parent.size(), no_shape);
  std::uint32_t last_node = no_shape, id = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t node = g.label[i];
    if (node != last_node) {
      last_node = node;
      std::uint32_t& slot = id_of[root(node)];
      if (slot == no_shape) {
        slot = static_cast<std::uint32_t>(g.key.size());
        g.key.push_back(node_key[node]);
        g.area.push_back(0);
      }
      id = slot;
    }
    g.label[i] = id;
    ++g.area[id];
  }
  g.parent.resize(g.key.size());
  std::iota(g.parent.begin(), g.parent.end(), 0u);
  return g;
}

// Regions under the speckle area merge, smallest first, into the neighbour
// with the longest shared border (ties to the older region).
void merge_speckles(Regions& g, std::uint32_t w, std::uint32_t h, std::uint64_t min_area) {
  const std::size_t count = g.key.size();
  std::vector<std::uint32_t> small;
  for (std::uint32_t id = 0; id < count; ++id)
    if (g.area[id] < min_area) small.push_back(id);
  if (small.empty() || count < 2) return;
  std::vector<std::vector<std::uint32_t>> pixels(count);
  for (std::size_t i = 0; i < g.label.size(); ++i)
    if (g.area[g.label[i]] < min_area) pixels[g.label[i]].push_back(static_cast<std::uint32_t>(i));
  std::stable_sort(small.begin(), small.end(), [&](auto a, auto b) { return g.area[a] < g.area[b]; });
  std::vector<std::uint64_t> border(count, 0);
  std::vector<std::uint32_t> touched;
  for (std::uint32_t a : small) {
    if (g.find(a) != a || g.area[a] >= min_area) continue;
    for (std::uint32_t p : pixels[a]) {
      const std::uint32_t x = p % w, y = p / w;
      auto look = [&](std::uint32_t q) {
        std::uint32_t b = g.find(g.label[q]);
        if (b == a) return;
        if (border[b]++ == 0) touched.push_back(b);
      };
      if (x > 0) look(p - 1);
      if (x + 1 < w) look(p + 1);
      if (y > 0) look(p - w);
      if (y + 1 < h) look(p + w);
    }
    if (touched.empty()) continue;  // the whole image
    std::uint32_t best = touched[0];
    for (auto b : touched)
      if (border[b] > border[best] || (border[b] == border[best] && b < best)) best = b;
    for (auto b : touched) border[b] = 0;
    touched.clear();
    g.parent[a] = best;
    g.area[best] += g.area[a];
    if (g.area[best] - g.area[a] < min_area) {
      auto& into = pixels[best];
      into.insert(into.end(), pixels[a].begin(), pixels[a].end());
    }
    std::vector<std::uint32_t>().swap(pixels[a]);
  }
}

// Left-hand pixel of the edge leaving a vertex in direction d (+x, +y, -x, -y; y down).
constexpr int left_x[4] = {0, 0, -1, -1}, left_y[4] = {-1, 0, 0, -1};

struct Point {
  std::int64_t x, y;
};
using Loop = std::vector<Point>;

struct Shape {
  std::vector<Loop> loops;
  std::int64_t min_x = INT64_MAX, min_y = INT64_MAX;
};

// Walks every boundary edge once, the region on the right (y down), turning
// right where two edges meet so that diagonal neighbours stay apart. Outer
// outlines come out clockwise on screen, holes counter-clockwise.
std::vector<Shape> trace_outlines(const Regions& g, std::uint32_t w32, std::uint32_t h32) {
  const std::int64_t w = w32, h = h32;
  std::vector<Shape> shapes(g.key.size());
  std::vector<std::uint8_t> seen(g.label.size(), 0);
  auto region_at = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= w || y >= h) return no_shape - 1;  // outside: no region
    return g.label[static_cast<std::size_t>(y * w + x)];
  };
  // Right-hand pixel of the edge leaving vertex (vx, vy) in direction d; its side index is d.
  static constexpr int rx[4] = {0, -1, -1, 0}, ry[4] = {0, 0, -1, -1};
  static constexpr int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  auto is_edge = [&](std::int64_t vx, std::int64_t vy, int d, std::uint32_t r) {
    return region_at(vx + rx[d], vy + ry[d]) == r && region_at(vx + left_x[d], vy + left_y[d]) != r;
  };
  static constexpr int sx[4] = {0, 1, 1, 0}, sy[4] = {0, 0, 1, 1};  // start vertex of side d
  // Per row, the pixels with a 4-neighbour (or the image border) in another
  // region: only they have boundary edges.
  std::vector<std::uint8_t> on_edge(static_cast<std::size_t>(w));
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint32_t* row = &g.label[static_cast<std::size_t>(y * w)];
    if (y == 0 || y + 1 == h || w < 3) {
      std::fill(on_edge.begin(), on_edge.end(), 1);
    } else {
      const std::uint32_t* up = row - w;
      const std::uint32_t* down = row + w;
      on_edge.front() = on_edge.back() = 1;
      for (std::int64_t x = 1; x + 1 < w; ++x)
        on_edge[static_cast<std::size_t>(x)] =
            (row[x - 1] != row[x]) | (row[x + 1] != row[x]) | (up[x] != row[x]) | (down[x] != row[x]);
    }
    for (std::int64_t x = 0; x < w; ++x) {
      if (!on_edge[static_cast<std::size_t>(x)]) continue;
      const std::size_t pix = static_cast<std::size_t>(y * w + x);
      const std::uint32_t r = g.label[pix];
      if (g.key[r] == no_shape) continue;
      for (int side = 0; side < 4; ++side) {
        if (seen[pix] & (1 << side)) continue;
        std::int64_t vx = x + sx[side], vy = y + sy[side];
        if (!is_edge(vx, vy, side, r)) continue;
        Loop loop;
        int d = side;
        const std::int64_t start_x = vx, start_y = vy;
        int prev = -1;
        do {
          const std::size_t p = static_cast<std::size_t>((vy + ry[d]) * w + (vx + rx[d]));
          seen[p] |= static_cast<std::uint8_t>(1 << d);
          if (d != prev) loop.push_back({vx, vy});
          prev = d;
          vx += dx[d], vy += dy[d];
          const int options[3] = {(d + 1) % 4, d, (d + 3) % 4};
          for (int nd : options)
            if (is_edge(vx, vy, nd, r)) {
              d = nd;
              break;
            }
        } while (!(vx == start_x && vy == start_y && d == side));
        if (loop.size() > 1 && d == prev) loop.erase(loop.begin());  // the start lay mid-run
        auto& s = shapes[r];
        for (const auto& q : loop) s.min_x = std::min(s.min_x, q.x), s.min_y = std::min(s.min_y, q.y);
        s.loops.push_back(std::move(loop));
      }
    }
  }
  return shapes;
}

std::int64_t twice_area(const Loop& l) {
  std::int64_t a = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const auto& p = l[i];
    const auto& q = l[(i + 1) % l.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

// Polygon mode: staircases become slopes. Each loop is thinned at half a
// pixel, so no point moves off the pixel grid and corners stay.
Loop straighten(const Loop& l) {
  if (l.size() < 5) return l;
  std::vector<curve::Point> pts;
  pts.reserve(l.size() + 1);
  for (const auto& p : l) pts.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  pts.push_back(pts.front());
  auto kept = simplify::douglas_peucker(pts, 0.75);
  Loop out;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i)
    out.push_back({static_cast<std::int64_t>(kept[i].x), static_cast<std::int64_t>(kept[i].y)});
  return out.size() >= 3 ? out : l;
}

// Row prefix counts of pixels that give no shape: row y, columns [0, x) at
// y * (w + 1) + x. Empty when every pixel gives a shape.
std::vector<std::uint32_t> clear_prefix(const Regions& g, std::uint32_t w, std::uint32_t h) {
  const std::size_t n = g.label.size();
  bool any = false;
  for (std::size_t i = 0; i < n && !any; ++i) any = g.key[g.label[i]] == no_shape;
  if (!any) return {};
  std::vector<std::uint32_t> pre(std::size_t{h} * (w + 1), 0);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      pre[y * (w + 1) + x + 1] = pre[y * (w + 1) + x] + (g.key[g.label[y * w + x]] == no_shape ? 1 : 0);
  return pre;
}

// Whether a loop encloses a pixel that gives no shape: per row, the pixel
// centres between successive vertical edges are inside (even-odd), and the
// prefix counts answer each run at once, so the cost follows the outline.
bool encloses_clear(const Loop& loop, const std::vector<std::uint32_t>& pre, std::uint32_t w) {
  if (pre.empty()) return false;
  std::vector<std::pair<std::int64_t, std::int64_t>> cross;  // (row, x of a vertical edge)
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point& p = loop[i];
    const Point& q = loop[(i + 1) % loop.size()];
    if (p.x != q.x) continue;
    for (std::int64_t y = std::min(p.y, q.y); y < std::max(p.y, q.y); ++y) cross.emplace_back(y, p.x);
  }
  std::sort(cross.begin(), cross.end());
  for (std::size_t k = 0; k + 1 < cross.size(); k += 2) {
    const std::size_t row = static_cast<std::size_t>(cross[k].first) * (w + 1);
    if (pre[row + static_cast<std::size_t>(cross[k + 1].second)] != pre[row + static_cast<std::size_t>(cross[k].second)])
      return true;
  }
  return false;
}

void hex2(std::string& out, std::uint32_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  out += digits[(v >> 4) & 15];
  out += digits[v & 15];
}

}  // namespace

kv::Result<std::string> to_svg(const image::Raster& raster, const Settings& settings) {
  if (raster.rgba.size() != std::size_t{raster.width} * raster.height * 4) return kv::fail("raster size mismatch");
  Regions g = label_regions(raster, settings.color);
  const std::uint64_t sp = settings.speckle;
  merge_speckles(g, raster.width, raster.height, sp * sp);
  for (auto& l : g.label) l = g.find(l);
  auto shapes = trace_outlines(g, raster.width, raster.height);

  std::vector<std::uint32_t> order;
  for (std::uint32_t id = 0; id < shapes.size(); ++id)
    if (!shapes[id].loops.empty() && g.key[id] != no_shape) order.push_back(id);
  std::vector<std::uint32_t> clear;
  if (!settings.cutout) {
    // Stacked: each shape covers what its outer outline encloses, so a shape
    // inside another's hole encloses strictly less and is drawn later, on top.
    // Drawn in that order, a hole may be closed unless it encloses pixels that
    // give no shape; every pixel then ends in its own region's colour.
    std::vector<std::int64_t> enclosed(shapes.size(), 0);
    for (std::uint32_t id : order)
      for (const auto& loop : shapes[id].loops) enclosed[id] += std::max<std::int64_t>(0, twice_area(loop));
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return enclosed[a] > enclosed[b]; });
    clear = clear_prefix(g, raster.width, raster.height);
  }
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(raster.width) +
                    "\" height=\"" + std::to_string(raster.height) + "\">\n";
  for (std::uint32_t id : order) {
    auto& s = shapes[id];
    std::string d;
    for (auto& loop : s.loops) {
      const bool hole = twice_area(loop) < 0;
      if (!settings.cutout && hole && !encloses_clear(loop, clear, raster.width)) continue;
      const Loop& pts = settings.path_mode == PathMode::polygon ? straighten(loop) : loop;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!d.empty()) d += ' ';
        d += i == 0 ? 'M' : 'L';
        svgpath::append_number(d, static_cast<double>(pts[i].x - s.min_x));
        d += ' ';
        svgpath::append_number(d, static_cast<double>(pts[i].y - s.min_y));
      }
      d += " Z";
    }
    if (d.empty()) continue;
    std::string fill = "#";
    const std::uint32_t k = settings.color ? g.key[id] : 0;
    hex2(fill, k), hex2(fill, k >> 8), hex2(fill, k >> 16);
    out += "<path d=\"" + d + "\" fill=\"" + fill + "\" transform=\"translate(" + std::to_string(s.min_x) + "," +
           std::to_string(s.min_y) + ")\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace cluster
