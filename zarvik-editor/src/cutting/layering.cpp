/*
 * Turns the coloured regions of the chosen objects into one group layer per colour. layer_by_color
 * takes regions from color_regions, maps each to its nearest chart colour, groups them by that
 * colour, optionally cuts later regions out of earlier ones, then unites each group into a single
 * painted shape. Registration marks are placed from one box shared by all groups. The source
 * objects are hidden or removed last, because the groups' origins are still read from them.
 */
#include "zarvik-editor/cutting/layering.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/cutting/boolean_op.h"
#include "zarvik-editor/cutting/refit.h"
#include "zarvik-editor/cutting/regions.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/shadow.h"

// These codecs tie struct members to JSON keys. The key strings are the outside format, so
// changing one breaks callers even if the member keeps its name.
template <>
struct json::Codec<cutting::MarkOptions> : json::Record<cutting::MarkOptions> {
  static constexpr std::string_view name = "MarkOptionsJs";
  static constexpr json::Field fields[] = {json::field<&cutting::MarkOptions::size>("size"),
                                           json::field<&cutting::MarkOptions::margin>("margin")};
};
template <>
struct json::Codec<cutting::ChartColor> : json::Record<cutting::ChartColor> {
  static constexpr std::string_view name = "ChartColorJs";
  static constexpr json::Field fields[] = {json::field<&cutting::ChartColor::hex>("hex"),
                                           json::field<&cutting::ChartColor::name>("name")};
};
template <>
struct json::Codec<cutting::LayerOptions> : json::Record<cutting::LayerOptions> {
  static constexpr std::string_view name = "LayerOptionsJs";
  static constexpr json::Field fields[] = {json::field<&cutting::LayerOptions::mode>("mode"),
                                           json::field<&cutting::LayerOptions::gap>("gap"),
                                           json::field<&cutting::LayerOptions::marks>("marks"),
                                           json::field<&cutting::LayerOptions::chart>("chart"),
                                           json::field<&cutting::LayerOptions::keepOriginals>("keepOriginals")};
};
template <>
struct json::Codec<cutting::LayerEntry> : json::Record<cutting::LayerEntry> {
  static constexpr std::string_view name = "LayerEntryJs";
  static constexpr json::Field fields[] = {
      json::field<&cutting::LayerEntry::layerId>("layerId"), json::field<&cutting::LayerEntry::objectId>("objectId"),
      json::field<&cutting::LayerEntry::marksId>("marksId"), json::field<&cutting::LayerEntry::empty>("empty"),
      json::field<&cutting::LayerEntry::color>("color"),     json::field<&cutting::LayerEntry::name>("name")};
};
template <>
struct json::Codec<cutting::LayerReport> : json::Record<cutting::LayerReport> {
  static constexpr std::string_view name = "LayerReportJs";
  static constexpr json::Field fields[] = {json::field<&cutting::LayerReport::layers>("layers"),
                                           json::field<&cutting::LayerReport::skipped>("skipped")};
};

namespace cutting {
namespace {

using Shapes = std::vector<overlay::Shape>;

constexpr double kRefitTolerance = 0.1;
constexpr double kMinMarkSize = 0.1;

struct Target {
  model::Color color;
  std::string name;
};

struct Group {
  Target target;
  std::vector<std::size_t> regions;
  std::vector<std::uint64_t> ids;
};

// The standard sRGB decoding curve, with its straight part near black; 0 gives 0 and 255 gives 1.
double srgb_linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The CIE Lab curve. The straight part avoids the cube root's endless slope at zero, and both
// branches give about 0.2069 at the threshold.
double lab_f(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

// Picks the chart entry with the smallest squared Lab distance; the root is not needed just to
// compare. On a tie the earlier entry wins. Without a chart the region keeps its own colour and
// has no name. Alpha is always set to 255, so regions that differ only in opacity end up in one
// group.
Target match(const model::Color& c, const std::vector<std::pair<model::Color, std::string>>& chart) {
  const model::Color opaque{c.r, c.g, c.b, 255};
  if (chart.empty()) return {opaque, ""};
  const auto lab = lab_d65(opaque);
  std::size_t best = 0;
  double best_d = INFINITY;
  for (std::size_t i = 0; i < chart.size(); ++i) {
    const auto e = lab_d65(chart[i].first);
    const double d = (lab[0] - e[0]) * (lab[0] - e[0]) + (lab[1] - e[1]) * (lab[1] - e[1]) +
                     (lab[2] - e[2]) * (lab[2] - e[2]);
    if (d < best_d) best_d = d, best = i;
  }
  const model::Color m = chart[best].first;
  return {{m.r, m.g, m.b, 255}, chart[best].second};
}

std::string hex6(const model::Color& c) { return editor::color_text({c.r, c.g, c.b, 255}); }

bool boxes_meet(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

Shapes moved_by(const Shapes& shapes, double gap) {
  // With no gap the shapes skip the trip through a path and back.
  if (gap == 0) return shapes;
  return boolean::path_shapes({shadow::grown(boolean::shapes_to_path(shapes), gap)});
}

// Four right triangles with legs of length s, one in each corner of box b widened by m, all wound
// the same way. For a box 0..100 with m 5 and s 10, the first is (-5,-5), (5,-5), (-5,5).
model::VectorPath triangles(const Box& b, double m, double s) {
  auto tri = [](double ax, double ay, double bx, double by, double cx, double cy) {
    model::SubPath sp;
    sp.closed = true;
    for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{cx, cy}})
      sp.anchors.push_back({{x, y}, std::nullopt, std::nullopt});
    return sp;
  };
  const double x0 = b.x0 - m, y0 = b.y0 - m, x1 = b.x1 + m, y1 = b.y1 + m;
  return {{tri(x0, y0, x0 + s, y0, x0, y0 + s), tri(x1, y0, x1, y0 + s, x1 - s, y0),
           tri(x1, y1, x1 - s, y1, x1, y1 - s), tri(x0, y1, x0, y1 - s, x0 + s, y1)}};
}

// Takes the origin with the highest rank, the earliest on a tie. One source that is gone or has no
// origin leaves the whole result without one.
std::optional<model::Origin> merged_origin(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::optional<model::Origin> best;
  for (std::uint64_t id : ids) {
    const model::Object* o = edit::find_object(doc, id);
    if (!o || !o->origin) return std::nullopt;
    if (!best || origin_rank(o->origin) > origin_rank(best)) best = o->origin;
  }
  return best;
}

model::Object painted(model::Document& doc, std::string name, model::VectorPath path, const model::Color& color,
                      const std::optional<model::Origin>& origin) {
  model::Object o = edit::new_object(doc, std::move(name), "", model::Geometry{std::move(path)});
  o.style.fill = model::Fill{color};
  o.style.stroke.reset();
  o.origin = origin;
  return o;
}

}  // namespace

kv::Result<LayerOptions> read_layer_options(std::string_view text) { return json::from_json<LayerOptions>(text); }

std::string layer_report_json(const LayerReport& report) { return json::to_json_compact(report); }

std::array<double, 3> lab_d65(const model::Color& c) {
  const double r = srgb_linear(c.r), g = srgb_linear(c.g), b = srgb_linear(c.b);
  // Each sum is divided by the D65 white point, so white gives 1 for x, y and z, and thus L 100
  // with a and b at about 0.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.0;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

LayerReport layer_by_color(model::Document& doc, const std::vector<std::uint64_t>& ids, const LayerOptions& options) {
  Regions found = color_regions(doc, ids);
  LayerReport report;
  report.skipped = found.skipped;
  // Returns before any change to the document, with only the skipped objects reported.
  if (found.regions.empty()) return report;

  std::vector<std::pair<model::Color, std::string>> chart;
  for (const ChartColor& e : options.chart)
    if (auto c = editor::parse_color(e.hex)) chart.emplace_back(*c, e.name.value_or(""));

  std::vector<Group> groups;
  std::vector<std::size_t> group_of(found.regions.size());
  for (std::size_t i = 0; i < found.regions.size(); ++i) {
    const Target t = match(found.regions[i].color, chart);
    // Groups are compared by colour alone, so two chart entries with equal RGB share one group
    // under the name matched first.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
      return x.target.color.r == t.color.r && x.target.color.g == t.color.g && x.target.color.b == t.color.b;
    });
    if (g == groups.end()) g = groups.insert(groups.end(), Group{t, {}, {}});
    g->regions.push_back(i);
    // An object can supply several regions of one colour, but its id is listed once.
    if (std::find(g->ids.begin(), g->ids.end(), found.regions[i].id) == g->ids.end())
      g->ids.push_back(found.regions[i].id);
    group_of[i] = static_cast<std::size_t>(g - groups.begin());
  }

  // Every cut uses the regions as found, never an earlier cut's result.
  std::vector<Shapes> cut(found.regions.size());
  // Any mode other than "stack" knocks out; in stack mode the regions stay whole and the gap is
  // ignored.
  const bool knock = options.mode != "stack";
  const double gap = knock && options.gap && std::isfinite(*options.gap) ? *options.gap : 0.0;
  std::vector<std::optional<Box>> boxes;
  for (const ColorRegion& r : found.regions) boxes.push_back(shapes_box(r.shapes));
  for (std::size_t i = 0; i < found.regions.size(); ++i) {
    cut[i] = found.regions[i].shapes;
    if (!knock || !boxes[i]) continue;
    Box reach = *boxes[i];
    // A positive gap makes cutters reach further, so the search box grows with it: with gap 2, a
    // region ending at 10 must still consider one starting at 11. A negative gap does not shrink
    // the search.
    const double grow = std::max(gap, 0.0);
    reach.x0 -= grow, reach.y0 -= grow, reach.x1 += grow, reach.y1 += grow;
    Shapes cutters;
    for (std::size_t j = i + 1; j < found.regions.size(); ++j) {
      // Regions of the same group are united later, so cutting them from each other would only
      // open seams.
      if (group_of[j] == group_of[i] || !boxes[j] || !boxes_meet(*boxes[j], reach)) continue;
      const Shapes moved = moved_by(found.regions[j].shapes, gap);
      cutters.insert(cutters.end(), moved.begin(), moved.end());
    }
    if (!cutters.empty()) cut[i] = overlay::difference(cut[i], overlay::union_shapes(cutters));
  }

  // Measured from the uncut regions of every group, so the marks land in the same place on each
  // layer.
  std::optional<Box> all;
  for (const auto& b : boxes)
    if (b) {
      if (!all) all = *b;
      all->x0 = std::min(all->x0, b->x0), all->y0 = std::min(all->y0, b->y0);
      all->x1 = std::max(all->x1, b->x1), all->y1 = std::max(all->y1, b->y1);
    }

  for (const Group& g : groups) {
    Shapes parts;
    for (std::size_t i : g.regions) parts.insert(parts.end(), cut[i].begin(), cut[i].end());
    const Shapes outline = overlay::union_shapes(parts);
    LayerEntry entry;
    entry.color = hex6(g.target.color);
    entry.name = g.target.name.empty() ? entry.color : g.target.name;
    // A colour wholly covered by later regions is still reported, but gets no layer and no ids.
    if (outline.empty()) {
      entry.empty = true;
      report.layers.push_back(std::move(entry));
      continue;
    }
    const auto origin = merged_origin(doc, g.ids);
    model::Layer layer;
    layer.id = edit::take_id(doc);
    layer.name = entry.name + " layer";
    layer.is_group = true;
    model::Object shape = painted(doc, entry.name, refit_polygons(boolean::shapes_to_path(outline), kRefitTolerance),
                                  g.target.color, origin);
    entry.layerId = layer.id;
    entry.objectId = shape.id;
    layer.objects.push_back(std::move(shape));
    if (options.marks && all) {
      // A missing, non-finite or negative margin counts as 0, and a missing, non-finite or too
      // small size becomes kMinMarkSize.
      const double m = options.marks->margin && std::isfinite(*options.marks->margin)
                           ? std::max(*options.marks->margin, 0.0) : 0.0;
      const double s = options.marks->size && std::isfinite(*options.marks->size)
                           ? std::max(*options.marks->size, kMinMarkSize) : kMinMarkSize;
      model::Object marks = painted(doc, "Registration marks", triangles(*all, m, s), g.target.color, origin);
      entry.marksId = marks.id;
      layer.objects.push_back(std::move(marks));
    }
    doc.layers.push_back(std::move(layer));
    report.layers.push_back(std::move(entry));
  }

  // Only objects that yielded a region are hidden or removed, each once even if it gave several.
  std::vector<std::uint64_t> sources;
  for (const ColorRegion& r : found.regions)
    if (std::find(sources.begin(), sources.end(), r.id) == sources.end()) sources.push_back(r.id);
  for (std::uint64_t id : sources) {
    if (options.keepOriginals)
      edit::set_visible(doc, id, false);
    else
      edit::remove_object(doc, id);
  }
  return report;
}

}  // namespace cutting
