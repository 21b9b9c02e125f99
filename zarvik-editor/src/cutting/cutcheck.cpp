/*
 * Checks a drawing for details a cutting machine handles badly, and repairs them on request.
 * gather turns the chosen objects into coloured polygon regions; thin parts, duplicates and
 * overlaps are judged on those, while open ends and dense nodes are read from the paths in world
 * coordinates. cut_check collects the issues in a report without changing the document. cut_fix
 * applies the wanted repairs in a fixed order, gathering regions anew before each, since the
 * previous step may have removed or reshaped objects, and finishes with a fresh cut_check.
 */
#include "zarvik-editor/cutting/cutcheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/cutting/join.h"
#include "zarvik-editor/cutting/refit.h"
#include "zarvik-editor/cutting/regions.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

template <>
struct json::Codec<cutting::Profile> : json::Record<cutting::Profile> {
  static constexpr std::string_view name = "Profile";
  static constexpr json::Field fields[] = {json::field<&cutting::Profile::minWidth>("minWidth"),
                                           json::field<&cutting::Profile::minNodeSpacing>("minNodeSpacing")};
};
template <>
struct json::Codec<cutting::ThinDetail> : json::Record<cutting::ThinDetail> {
  static constexpr std::string_view name = "ThinDetail";
  static constexpr json::Field fields[] = {
      json::field<&cutting::ThinDetail::id>("id"), json::field<&cutting::ThinDetail::part>("part"),
      json::field<&cutting::ThinDetail::regions>("regions"), json::field<&cutting::ThinDetail::count>("count"),
      json::field<&cutting::ThinDetail::whole>("whole")};
};
template <>
struct json::Codec<cutting::OpenPath> : json::Record<cutting::OpenPath> {
  static constexpr std::string_view name = "OpenPath";
  static constexpr json::Field fields[] = {json::field<&cutting::OpenPath::id>("id"),
                                           json::field<&cutting::OpenPath::open>("open"),
                                           json::field<&cutting::OpenPath::ends>("ends")};
};
template <>
struct json::Codec<cutting::Duplicate> : json::Record<cutting::Duplicate> {
  static constexpr std::string_view name = "Duplicate";
  static constexpr json::Field fields[] = {json::field<&cutting::Duplicate::id>("id"),
                                           json::field<&cutting::Duplicate::of>("of")};
};
template <>
struct json::Codec<cutting::Overlap> : json::Record<cutting::Overlap> {
  static constexpr std::string_view name = "Overlap";
  static constexpr json::Field fields[] = {json::field<&cutting::Overlap::ids>("ids"),
                                           json::field<&cutting::Overlap::color>("color")};
};
template <>
struct json::Codec<cutting::ColorOverlap> : json::Record<cutting::ColorOverlap> {
  static constexpr std::string_view name = "ColorOverlap";
  static constexpr json::Field fields[] = {json::field<&cutting::ColorOverlap::ids>("ids")};
};
template <>
struct json::Codec<cutting::DenseNodes> : json::Record<cutting::DenseNodes> {
  static constexpr std::string_view name = "DenseNodes";
  static constexpr json::Field fields[] = {json::field<&cutting::DenseNodes::id>("id"),
                                           json::field<&cutting::DenseNodes::nodes>("nodes"),
                                           json::field<&cutting::DenseNodes::spacing>("spacing")};
};
// Issues of different types share one list, so each carries its type's word under "kind".
template <>
struct json::Codec<cutting::Issue> : json::Union<cutting::Issue> {
  static constexpr std::string_view name = "Issue";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view variants[] = {"thin_detail", "open_path",     "duplicate",
                                                  "overlap",     "color_overlap", "dense_nodes"};
};
template <>
struct json::Codec<cutting::CutReport> : json::Record<cutting::CutReport> {
  static constexpr std::string_view name = "Report";
  static constexpr json::Field fields[] = {json::field<&cutting::CutReport::checked>("checked"),
                                           json::field<&cutting::CutReport::profile>("profile"),
                                           json::field<&cutting::CutReport::issues>("issues")};
};
template <>
struct json::Codec<cutting::CutFixed> : json::Record<cutting::CutFixed> {
  static constexpr std::string_view name = "CutFixJs";
  static constexpr json::Field fields[] = {json::field<&cutting::CutFixed::removed>("removed"),
                                           json::field<&cutting::CutFixed::report>("report")};
};
// The kinds a caller may ask to have repaired. Overlaps between different colours are reported but
// have no word here.
template <>
struct json::Codec<cutting::IssueKind> : json::Enum<cutting::IssueKind> {
  static constexpr json::Word<cutting::IssueKind> words[] = {{"thin_detail", cutting::IssueKind::ThinDetail},
                                                             {"open_path", cutting::IssueKind::OpenPath},
                                                             {"duplicate", cutting::IssueKind::Duplicate},
                                                             {"overlap", cutting::IssueKind::Overlap},
                                                             {"dense_nodes", cutting::IssueKind::DenseNodes}};
};

namespace cutting {
namespace {

using Shapes = std::vector<overlay::Shape>;

// 96 px to the inch and 25.4 mm to the inch give about 3.78 px per mm.
constexpr double kPxPerMm = 96 / 25.4;
constexpr double kMinArea = 0.001;
// Slightly under half, so a strip of exactly the minimum width survives the shrinking. For a
// minimum of 4 each side loses 1.96, and strips narrower than 3.92 vanish.
constexpr double kShrinkShare = 0.49;
constexpr double kThinStep = 25 * std::numbers::pi / 180;
// Shares of the minimum width that a thin part's longest side and its mean thickness must reach to
// be reported.
constexpr double kPartSide = 0.6, kPartThickness = 0.02;
constexpr double kBoxAgree = 0.05, kMeasureAgree = 0.005;
constexpr double kOverlapShare = 0.005;
// One square millimetre is about 14.285 square px, and this is a tenth of it.
constexpr double kMinOverlap = 1.4284828569657142;  // 0.1 mm squared
constexpr double kRefitTolerance = 0.1;
constexpr double kThinTarget = 1.05;
constexpr int kMaxDenseRounds = 8;

// Adds signed ring areas, so holes subtract because they wind against their outline: a 10 by 10
// square with a 4 by 4 hole gives 84. The sign is removed only at the end.
double area_of(const Shapes& shapes) {
  double a = 0;
  for (const overlay::Shape& s : shapes) {
    a += overlay::ring_area(s.outer);
    for (const overlay::Ring& h : s.holes) a += overlay::ring_area(h);
  }
  return std::fabs(a);
}

double ring_length(const overlay::Ring& r) {
  double len = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const overlay::Point a = r[i], b = r[(i + 1) % r.size()];
    len += std::hypot(b.x - a.x, b.y - a.y);
  }
  return len;
}

// Holes add to the length here, unlike in area_of, so the two measures together tell apart shapes
// that share one of them.
double perimeter(const Shapes& shapes) {
  double len = 0;
  for (const overlay::Shape& s : shapes) {
    len += ring_length(s.outer);
    for (const overlay::Ring& h : s.holes) len += ring_length(h);
  }
  return len;
}

// Equal within half a percent of the larger value: 1000 and 1004 agree, 1000 and 1006 do not. The
// kMinArea floor keeps the allowance above zero when both values are near zero.
bool agree(double a, double b) { return std::fabs(a - b) <= kMeasureAgree * std::max({std::fabs(a), std::fabs(b), kMinArea}); }

// Offsets by d, shrinking for a negative and growing for a positive value. Only the pair of calls
// in thin_parts makes a full opening.
Shapes opened(const Shapes& shapes, double d) {
  return overlay::offset_shapes(shapes, d, overlay::JoinKind::Round, kThinStep);
}

struct ThinParts {
  Shapes parts;
  bool whole = false;
};

// Shrinks the region and grows it back by the same distance. Whatever does not return was too
// narrow to survive the shrinking, and is thin.
ThinParts thin_parts(const Shapes& region, double min_width) {
  ThinParts out;
  if (area_of(region) < kMinArea) return out;
  const double d = kShrinkShare * min_width;
  const Shapes shrunk = opened(region, -d);
  // Nothing survived, so the region is thin everywhere and is returned as it came, marked whole.
  if (area_of(shrunk) < kMinArea) {
    out.parts = region;
    out.whole = true;
    return out;
  }
  for (overlay::Shape& part : overlay::difference(region, opened(shrunk, d))) {
    const auto box = shapes_box({part});
    const double side = std::max(box->x1 - box->x0, box->y1 - box->y0);
    const double a = area_of({part});
    // Growing back with round joins leaves crumbs at sharp corners. At a right angle such a crumb
    // measures 0.49 of the minimum width, below the 0.6 demanded here, so ordinary corners are not
    // reported.
    if (side >= kPartSide * min_width && a / side >= kPartThickness * min_width && a >= kMinArea)
      out.parts.push_back(std::move(part));
  }
  return out;
}

std::string svg_of(const Shapes& shapes) { return path::to_svg_data(boolean::shapes_to_path(shapes)); }

model::VectorPath world_path(const model::Object& o) {
  model::VectorPath p = object_paths::geometry_vector_path(o.geometry);
  path::apply_affine(p, object_paths::world_transform(o));
  return p;
}

// The smallest distance between consecutive anchors, closing edge included.
std::optional<double> smallest_spacing(const model::VectorPath& p) {
  std::optional<double> best;
  for (const model::SubPath& sp : p.subpaths) {
    const std::size_t n = sp.anchors.size();
    // A closed subpath has as many edges as anchors, an open one has one fewer. Zero anchors are
    // handled apart because the unsigned subtraction would wrap round.
    const std::size_t edges = sp.closed ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; n > 1 && i < edges; ++i) {
      const model::Point a = sp.anchors[i].point, b = sp.anchors[(i + 1) % n].point;
      const double d = std::hypot(b.x - a.x, b.y - a.y);
      if (!best || d < *best) best = d;
    }
  }
  return best;
}

std::size_t anchor_count(const model::VectorPath& p) {
  std::size_t n = 0;
  for (const model::SubPath& sp : p.subpaths) n += sp.anchors.size();
  return n;
}

bool same_box(const Box& a, const Box& b) {
  return std::fabs(a.x0 - b.x0) <= kBoxAgree && std::fabs(a.y0 - b.y0) <= kBoxAgree &&
         std::fabs(a.x1 - b.x1) <= kBoxAgree && std::fabs(a.y1 - b.y1) <= kBoxAgree;
}

struct Found {
  Regions regions;
  std::vector<std::uint64_t> checked;  // objects with a region, document order
};

// An object can contribute several regions, such as a fill and a stroke, but is listed once.
Found gather(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  Found f{color_regions(doc, ids), {}};
  for (const ColorRegion& r : f.regions.regions)
    if (std::find(f.checked.begin(), f.checked.end(), r.id) == f.checked.end()) f.checked.push_back(r.id);
  return f;
}

// Compares each region with the earlier ones of other objects by box, area and perimeter; colour
// plays no part. The later object is the duplicate: of three equal objects 1, 2 and 3, both 2 and
// 3 are reported as copies of 1.
std::vector<Duplicate> duplicates(const Regions& rs) {
  std::vector<Duplicate> out;
  for (std::size_t j = 0; j < rs.regions.size(); ++j) {
    const auto bj = shapes_box(rs.regions[j].shapes);
    for (std::size_t i = 0; bj && i < j; ++i) {
      if (rs.regions[i].id == rs.regions[j].id) continue;
      const auto bi = shapes_box(rs.regions[i].shapes);
      if (!bi || !same_box(*bi, *bj)) continue;
      if (!agree(area_of(rs.regions[i].shapes), area_of(rs.regions[j].shapes)) ||
          !agree(perimeter(rs.regions[i].shapes), perimeter(rs.regions[j].shapes)))
        continue;
      // Fill and stroke of one object may both match, yet the object should appear only once.
      if (std::none_of(out.begin(), out.end(), [&](const Duplicate& d) { return d.id == rs.regions[j].id; }))
        out.push_back({rs.regions[j].id, rs.regions[i].id});
      break;
    }
  }
  return out;
}

struct Overlaps {
  std::vector<Overlap> same;  // one per colour
  std::vector<std::uint64_t> mixed;
};

void add_once(std::vector<std::uint64_t>& ids, std::uint64_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Compares every pair of fills from different objects; strokes are left out. Pairs of one colour
// go into that colour's single entry, even when the pairs lie apart from each other, and pairs of
// different colours share one list.
Overlaps overlaps(const Regions& rs) {
  Overlaps out;
  std::vector<const ColorRegion*> fills;
  for (const ColorRegion& r : rs.regions)
    if (!r.from_stroke && area_of(r.shapes) >= kMinArea) fills.push_back(&r);
  for (std::size_t i = 0; i < fills.size(); ++i)
    for (std::size_t j = i + 1; j < fills.size(); ++j) {
      if (fills[i]->id == fills[j]->id) continue;
      // Half a percent of the smaller fill, but at least kMinOverlap, so that shapes merely
      // sharing an edge do not count. A smaller area of 1000 allows 5, one of 100 allows about
      // 1.43 instead of 0.5.
      const double limit = std::max(kOverlapShare * std::min(area_of(fills[i]->shapes), area_of(fills[j]->shapes)),
                                    kMinOverlap);
      if (area_of(overlay::intersection(fills[i]->shapes, fills[j]->shapes)) <= limit) continue;
      if (fills[i]->color == fills[j]->color) {
        const std::string color = editor::color_text({fills[i]->color.r, fills[i]->color.g, fills[i]->color.b, 255});
        auto it = std::find_if(out.same.begin(), out.same.end(), [&](const Overlap& o) { return o.color == color; });
        if (it == out.same.end()) it = out.same.insert(out.same.end(), Overlap{{}, color});
        add_once(it->ids, fills[i]->id);
        add_once(it->ids, fills[j]->id);
      } else {
        add_once(out.mixed, fills[i]->id);
        add_once(out.mixed, fills[j]->id);
      }
    }
  return out;
}

// Expects p in world coordinates, which is why the transform becomes the identity. Text and stroke
// profile no longer fit the new outline and are cleared.
void set_world_path(model::Object& o, model::VectorPath p) {
  o.geometry = model::Geometry{std::move(p)};
  o.transform = model::kIdentity;
  o.text.reset();
  o.stroke_profile.reset();
}

// Open subpaths joined at the minimum width, then closed where three or
// more anchors allow; true when the path changed.
bool close_open(model::Object& o, double min_width) {
  model::VectorPath p = object_paths::geometry_vector_path(o.geometry);
  std::vector<model::SubPath> pieces;
  model::VectorPath out;
  // The subpaths are copied, not moved, because p is compared with the result at the end.
  for (model::SubPath& sp : p.subpaths) (sp.closed ? out.subpaths : pieces).push_back(sp);
  if (pieces.empty()) return false;
  Chains chains = join_pieces(pieces, min_width);
  for (model::SubPath& sp : chains.chains) {
    if (!sp.closed && sp.anchors.size() >= 3) {
      const model::Point a = sp.anchors.front().point, b = sp.anchors.back().point;
      // When the ends nearly meet, the last anchor goes, so that closing does not leave a tiny
      // edge. This needs more than three anchors, so at least three remain. A chain of two anchors
      // stays an open line.
      if (sp.anchors.size() > 3 && std::hypot(b.x - a.x, b.y - a.y) <= min_width) sp.anchors.pop_back();
      sp.closed = true;
    }
    out.subpaths.push_back(std::move(sp));
  }
  // Without a real change the text and stroke profile are kept.
  if (out == p) return false;
  o.geometry = model::Geometry{std::move(out)};
  o.text.reset();
  o.stroke_profile.reset();
  return true;
}

}  // namespace

// Looks up the limits in millimetres and converts them to px: vinyl gives about 3.78 for the width
// and 1.13 for the node spacing. A finite, positive min_width is taken as px and replaces only the
// width. An unknown material is an error even when min_width is given.
kv::Result<Profile> material_profile(std::string_view material, double min_width) {
  struct Row {
    std::string_view name;
    double width_mm, spacing_mm;
  };
  static constexpr Row kRows[] = {{"vinyl", 1.0, 0.3},  {"adhesive_vinyl", 1.0, 0.3}, {"htv", 1.25, 0.3},
                                  {"paper", 1.5, 0.5},  {"cardstock", 1.5, 0.5},      {"glitter", 2.0, 0.4},
                                  {"glitter_htv", 2.0, 0.4}};
  for (const Row& r : kRows)
    if (r.name == material) {
      Profile p{r.width_mm * kPxPerMm, r.spacing_mm * kPxPerMm};
      if (std::isfinite(min_width) && min_width > 0) p.minWidth = min_width;
      return p;
    }
  return kv::Error{"unknown material: " + std::string(material)};
}

kv::Result<std::vector<IssueKind>> read_issue_kinds(std::string_view text) {
  return json::from_json<std::vector<IssueKind>>(text);
}

std::string cut_report_json(const CutReport& report) { return json::to_json_compact(report); }
std::string cut_fixed_json(const CutFixed& fixed) { return json::to_json_compact(fixed); }

// The order of the issues is fixed: thin details, duplicates, overlaps by colour, overlaps between
// colours, open paths, dense nodes.
CutReport cut_check(const model::Document& doc, const std::vector<std::uint64_t>& ids, const Profile& profile) {
  const Found found = gather(doc, ids);
  CutReport report;
  report.checked = found.checked.size();
  report.profile = profile;
  for (const ColorRegion& r : found.regions.regions) {
    ThinParts thin = thin_parts(r.shapes, profile.minWidth);
    if (thin.parts.empty()) continue;
    // A region thin throughout counts as one detail with a single outline for all its shapes.
    // Otherwise each thin part has an outline of its own, and count matches their number.
    ThinDetail issue{r.id, r.from_stroke ? "stroke" : "fill", {}, thin.whole ? 1 : thin.parts.size(), thin.whole};
    if (thin.whole)
      issue.regions.push_back(svg_of(thin.parts));
    else
      for (const overlay::Shape& s : thin.parts) issue.regions.push_back(svg_of({s}));
    report.issues.emplace_back(std::move(issue));
  }
  for (Duplicate& d : duplicates(found.regions)) report.issues.emplace_back(d);
  Overlaps ov = overlaps(found.regions);
  for (Overlap& o : ov.same) report.issues.emplace_back(std::move(o));
  if (ov.mixed.size() >= 2) report.issues.emplace_back(ColorOverlap{ov.mixed});
  // The lookups need no null test, since the ids were just gathered from this same document.
  for (std::uint64_t id : found.checked) {
    const model::VectorPath p = world_path(*edit::find_object(doc, id));
    OpenPath issue{id, 0, {}};
    bool any = false;
    for (const model::SubPath& sp : p.subpaths) {
      if (sp.closed || sp.anchors.empty()) continue;
      any = true;
      const model::Point a = sp.anchors.front().point, b = sp.anchors.back().point;
      issue.ends.push_back({a.x, a.y});
      // A lone anchor adds an end point but does not count as an open path. An open line and a
      // single point in one object therefore give open 1 and three ends.
      if (sp.anchors.size() > 1) {
        ++issue.open;
        issue.ends.push_back({b.x, b.y});
      }
    }
    if (any) report.issues.emplace_back(std::move(issue));
  }
  for (std::uint64_t id : found.checked) {
    const model::VectorPath p = world_path(*edit::find_object(doc, id));
    if (auto s = smallest_spacing(p); s && *s < profile.minNodeSpacing)
      report.issues.emplace_back(DenseNodes{id, anchor_count(p), *s});
  }
  return report;
}

CutFixed cut_fix(model::Document& doc, const std::vector<std::uint64_t>& ids, const Profile& profile,
                 const std::vector<IssueKind>& kinds) {
  auto wanted = [&](IssueKind k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
  CutFixed fixed;
  // The test for existence keeps an id that is already gone from being listed as removed twice.
  auto remove = [&](std::uint64_t id) {
    if (!edit::find_object(doc, id)) return;
    edit::remove_object(doc, id);
    fixed.removed.push_back(id);
  };
  // Runs before the overlap repair, because copies of the same colour also overlap completely and
  // would otherwise be merged instead of removed.
  if (wanted(IssueKind::Duplicate))
    for (const Duplicate& d : duplicates(gather(doc, ids).regions)) remove(d.id);
  if (wanted(IssueKind::Overlap))
    for (const Overlap& o : overlaps(gather(doc, ids).regions).same) {
      std::vector<model::VectorPath> paths;
      // All outlines are read before the first object is overwritten. That object keeps its style
      // and receives the union, and the others are removed.
      for (std::uint64_t id : o.ids) paths.push_back(world_path(*edit::find_object(doc, id)));
      set_world_path(*edit::find_mut(doc, o.ids.front()),
                     refit_polygons(boolean::union_paths(paths), kRefitTolerance));
      for (std::size_t i = 1; i < o.ids.size(); ++i) remove(o.ids[i]);
    }
  if (wanted(IssueKind::OpenPath))
    for (std::uint64_t id : gather(doc, ids).checked) close_open(*edit::find_mut(doc, id), profile.minWidth);
  if (wanted(IssueKind::DenseNodes)) {
    // Starts at a quarter of the wanted spacing, capped at 0.05 mm. For vinyl that is the smaller
    // of 0.283 and 0.189 px, so 0.189.
    const double t0 = std::min(0.25 * profile.minNodeSpacing, 0.05 * kPxPerMm);
    for (std::uint64_t id : gather(doc, ids).checked) {
      model::Object& o = *edit::find_mut(doc, id);
      model::VectorPath p = world_path(o);
      auto s = smallest_spacing(p);
      if (!s || *s >= profile.minNodeSpacing) continue;
      double t = t0;
      // The tolerance doubles each round until the nodes are far enough apart, and each round
      // refits the previous result. From 0.189 the eighth and last round reaches about 24 px. If
      // even that is not enough, the last refit is still stored.
      for (int round = 0; round < kMaxDenseRounds; ++round, t *= 2) {
        p = refit_polygons(p, t);
        s = smallest_spacing(p);
        if (!s || *s >= profile.minNodeSpacing) break;
      }
      set_world_path(o, std::move(p));
    }
  }
  if (wanted(IssueKind::ThinDetail)) {
    const Found found = gather(doc, ids);
    for (const ColorRegion& r : found.regions.regions) {
      const ThinParts thin = thin_parts(r.shapes, profile.minWidth);
      if (thin.parts.empty()) continue;
      model::Object& o = *edit::find_mut(doc, r.id);
      // A thin stroke is widened through its style, leaving the path alone. The width is in the
      // object's own units, so the target is divided by the scale. With a minimum of 4 and scale 2
      // the target is 2.1; a narrowest width of 0.7 gives k = 3.
      if (r.from_stroke) {
        const double det = std::fabs(object_paths::world_transform(o).determinant());
        const double target = kThinTarget * profile.minWidth / std::sqrt(det);
        double narrowest = o.style.stroke->width;
        if (o.stroke_profile)
          for (const model::WidthStop& s : o.stroke_profile->stops) narrowest = std::min(narrowest, s.width);
        narrowest = std::max(narrowest, 1e-9);
        // A transform with determinant zero makes the target infinite, and the stroke is then left
        // alone.
        if (!(narrowest < target) || !std::isfinite(target)) continue;
        const double k = target / narrowest;
        o.style.stroke->width *= k;
        // All stops grow by the same factor, so the stroke keeps its rhythm of thick and thin.
        if (o.stroke_profile)
          for (model::WidthStop& s : o.stroke_profile->stops) s.width *= k;
        continue;
      }
      // Begins with the whole region and adds a widened copy of each thin part. The union below
      // merges them, so places that were wide enough keep their outline up to the refit.
      Shapes grown = r.shapes;
      for (const overlay::Shape& part : thin.parts) {
        const auto box = shapes_box({part});
        const double side = std::max(box->x1 - box->x0, box->y1 - box->y0);
        const double thickness = side > 0 ? area_of({part}) / side : 0;
        // Each side gets half of what is missing, thickness being area over longest side. With a
        // minimum of 4 and a thickness of 1.2 that is (4.2 - 1.2) / 2 = 1.5. The cap of half the
        // minimum width applies to very fine parts: 0.1 would need 2.05 and gets 2.
        const double by = std::min((kThinTarget * profile.minWidth - thickness) / 2, profile.minWidth / 2);
        if (by > 0) {
          const Shapes g = overlay::offset_shapes({part}, by, overlay::JoinKind::Round, kThinStep);
          grown.insert(grown.end(), g.begin(), g.end());
        }
      }
      set_world_path(o, refit_polygons(boolean::union_shapes(grown), kRefitTolerance));
    }
  }
  // The report describes the repaired document, so it still lists issues that were not asked for
  // or could not be solved.
  fixed.report = cut_check(doc, ids, profile);
  return fixed;
}

}  // namespace cutting
