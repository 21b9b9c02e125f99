#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/fit.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/simplify.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-trace/svgtext.h"
#include "zarvik-trace/trace.h"

namespace zarvik_trace {
namespace {

// Adds the points of a straight edge from the run's last point to `to`, one
// at every pixel step and `to` itself only when asked.
void walk_edge(std::vector<curve::Point>& run, curve::Point to, bool with_end) {
  const curve::Point from = run.back();
  const double steps = std::ceil(std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)));
  for (double k = 1; k < steps; ++k)
    run.push_back({from.x + (to.x - from.x) * (k / steps), from.y + (to.y - from.y) * (k / steps)});
  if (with_end) run.push_back(to);
}

// The end points of the elements, and along the tracer's straight edges a
// point at every pixel step: the fit measures corners and smooths over
// neighbours along the outline, so a long edge given by its two ends alone
// would let a hairline's two sides be averaged into each other.
curve::BezPath refit(const curve::BezPath& in, const fit::FitParams& params) {
  curve::BezPath out;
  std::vector<curve::Point> run;
  auto flush = [&] {
    if (run.empty()) return;
    walk_edge(run, run.front(), false);  // the closing edge
    auto fitted = fit::fit_curves(run, true, params);
    out.els.insert(out.els.end(), fitted.els.begin(), fitted.els.end());
    run.clear();
  };
  for (const auto& el : in.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        flush();
        run.push_back(el.p[0]);
        break;
      case curve::ElKind::close: flush(); break;
      case curve::ElKind::line_to:
        if (run.empty()) run.push_back(el.end());
        else walk_edge(run, el.end(), true);
        break;
      default: run.push_back(el.end()); break;
    }
  }
  flush();
  return out;
}

std::string hex_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t v : {r, g, b}) out += digits[v >> 4], out += digits[v & 15];
  return out;
}

std::optional<std::uint32_t> read_fill(std::string_view v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = v[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<std::uint32_t>(d);
  }
  // "#rrggbb" spells 0xrrggbb; the packed form has red in the lowest byte.
  return palette::pack(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

}  // namespace

model::VectorPath blackout(const model::VectorPath& path) {
  if (path.subpaths.size() < 2) return path;
  std::vector<curve::BezPath> alone;
  for (const auto& sub : path.subpaths) alone.push_back(path::to_bezpath(model::VectorPath{{sub}}));
  model::VectorPath kept;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    const auto& sub = path.subpaths[i];
    if (sub.anchors.empty()) continue;
    const curve::Point start = path::to_curve(sub.anchors.front().point);
    bool inside = false;
    for (std::size_t j = 0; j < alone.size() && !inside; ++j)
      if (j != i && curve::winding(alone[j], start) != 0) inside = true;
    if (!inside) kept.subpaths.push_back(sub);
  }
  return path::is_empty(kept) ? path : kept;
}

model::VectorPath simplify_if_smaller(const model::VectorPath& path, const TraceOptions& options, double s) {
  if (!(options.simplify > 0)) return path;
  auto candidate = simplify::simplify_path(path, options.simplify / std::max(s, 1e-9), options.smooth);
  return path::anchor_count(candidate) < path::anchor_count(path) ? candidate : path;
}

std::vector<std::string> used_palette(const palette::Palette& pal, const std::vector<std::uint8_t>& used) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < pal.entries.size() && i < used.size(); ++i)
    if (used[i]) out.push_back(hex_colour(pal.entries[i].r, pal.entries[i].g, pal.entries[i].b));
  return out;
}

kv::Result<Postprocessed> postprocess_paths(std::string_view svg, const TraceOptions& options,
                                            const palette::Palette* pal, double s) {
  fit::FitParams params;
  params.tolerance = std::max(0.35, std::min(20.0, std::max(0.0, options.accuracy)) / std::max(s, 1e-9));
  params.corner_angle = std::clamp(options.corner_threshold, 0, 180) * (std::numbers::pi / 180.0);
  params.corner_radius = 4.0;
  // Black-and-white outlines follow a scan's threshold pixel for pixel, and
  // their strokes and counters may be a pixel or two wide: averaging over
  // five points rounds small lettering into blobs, over three it does not.
  // The colour modes' region borders keep the wider average.
  params.smoothing = options.color_mode == ColorMode::binary ? 1 : 2;
  Postprocessed out;
  if (pal) out.used.assign(pal->entries.size(), 0);
  std::size_t p = 0;
  for (;;) {
    const std::size_t open = svg.find("<path", p);
    if (open == std::string_view::npos) {
      out.svg.append(svg.substr(p));
      break;
    }
    out.svg.append(svg.substr(p, open - p));
    const std::size_t close = svg.find("/>", open);
    if (close == std::string_view::npos) {
      out.svg.append(svg.substr(open));
      break;
    }
    std::string element(svg.substr(open, close + 2 - open));
    p = close + 2;
    if (pal) {
      if (auto packed = read_fill(svg_attr(element, "fill").value_or(""))) {
        auto entry = palette::nearest_entry(*pal, *packed);
        if (!entry) continue;  // background
        out.used[*entry] = 1;
        const auto& e = pal->entries[*entry];
        element = replace_svg_attr(element, "fill", hex_colour(e.r, e.g, e.b));
      }
    }
    if (auto d = svg_attr(element, "d")) {
      auto bez = svgpath::parse(*d);
      if (bez.ok()) {
        curve::BezPath geometry = options.mode == CurveMode::spline ? refit(*bez, params) : *bez;
        model::VectorPath vp = path::from_bezpath(geometry);
        if (options.blackout) vp = blackout(vp);
        vp = simplify_if_smaller(vp, options, s);
        // A thousandth of a traced pixel: the fitted curves' last digits
        // say nothing about the picture.
        std::string data;
        path::append_svg_data(data, vp, 3);
        element = replace_svg_attr(element, "d", data);
        out.nodes += path::anchor_count(vp);
      }
    }
    out.svg += element;
    ++out.paths;
  }
  if (out.paths == 0) return kv::fail(nothing_but_background);
  return out;
}

}  // namespace zarvik_trace
