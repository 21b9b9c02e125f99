/*
 * Packs the visible objects of a document onto its sheet and writes the outcome into their
 * transforms. Objects become units, one per object or one per group layer, and each unit's outline
 * is turned into rows of spans and grown by a margin. The sheet is one shared table of free spans:
 * obstacles and locked units are cut out first, then movable units go in from the largest down,
 * each subtracted before the next is tried. On an otherwise clear sheet, a layout of bounding
 * boxes in rows competes with that result. Transforms change only once the final placement is
 * chosen.
 */
#include "zarvik-editor/cutting/nest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "zarvik-core/base/trig.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/cutting/outline.h"
#include "zarvik-editor/cutting/span_raster.h"

// The quoted strings are the keys that nest_report_json writes. These specialisations have to
// stand above that function, because a Codec must be specialised before its first use would
// instantiate the general template.
template <>
struct json::Codec<cutting::NestLeft> : json::Record<cutting::NestLeft> {
  static constexpr std::string_view name = "NestLeft";
  static constexpr json::Field fields[] = {json::field<&cutting::NestLeft::ids>("ids"),
                                           json::field<&cutting::NestLeft::name>("name"),
                                           json::field<&cutting::NestLeft::reason>("reason")};
};
template <>
struct json::Codec<cutting::NestReport> : json::Record<cutting::NestReport> {
  static constexpr std::string_view name = "NestReport";
  static constexpr json::Field fields[] = {json::field<&cutting::NestReport::moved>("moved"),
                                           json::field<&cutting::NestReport::left>("left")};
};

namespace cutting {
namespace {

constexpr double kMinMargin = 0.051;
// Share of a part's grown width within which two left edges count as level in better().
constexpr double kTauShare = 0.05;

// What moves as one piece. `raster` is unset until nest_objects fills it, and stays unset when the
// outline cannot be rasterized.
struct Unit {
  std::vector<std::uint64_t> ids;
  std::string name;
  std::vector<overlay::Ring> outline;
  bool locked = false;
  std::optional<SpanRaster> raster;
};

struct Gathered {
  std::vector<Unit> units;
  std::vector<std::vector<overlay::Ring>> obstacles;
};

bool selected(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end();
}

void append(std::vector<overlay::Ring>& to, std::vector<overlay::Ring> more) {
  for (overlay::Ring& r : more) to.push_back(std::move(r));
}

// A group layer collects its selected objects into one unit named after the layer, created at the
// first such object so that a group with none adds no unit. Elsewhere each object is its own unit.
// An empty `ids` selects everything, so obstacles arise only from a non-empty selection with
// keep_clear set.
Gathered gather(const model::Document& doc, const std::vector<std::uint64_t>& ids, bool keep_clear) {
  Gathered g;
  for (const model::Layer& layer : doc.layers) {
    if (!layer.visible) continue;
    std::optional<Unit> group;
    for (const model::Object& o : layer.objects) {
      if (!o.visible) continue;
      if (!selected(ids, o.id)) {
        if (!ids.empty() && keep_clear) g.obstacles.push_back(object_outline(o));
        continue;
      }
      Unit* unit = nullptr;
      if (layer.is_group) {
        if (!group) group = Unit{{}, layer.name, {}, layer.locked, std::nullopt};
        unit = &*group;
      } else {
        g.units.push_back(Unit{{}, o.name, {}, layer.locked, std::nullopt});
        unit = &g.units.back();
      }
      unit->ids.push_back(o.id);
      // One locked object pins its whole group, because the unit can only move as a whole.
      unit->locked = unit->locked || o.locked;
      append(unit->outline, object_outline(o));
    }
    if (group) g.units.push_back(std::move(*group));
  }
  return g;
}

// Right angles exactly, so an upright turn leaves no stray digits.
curve::Affine turn_about(double degrees, curve::Point c) {
  double cs = 1, sn = 0;
  if (degrees == 90) cs = 0, sn = 1;
  else if (degrees == 180) cs = -1, sn = 0;
  else if (degrees == 270) cs = 0, sn = -1;
  else if (degrees != 0) {
    const double rad = degrees * trig::pi / 180;
    cs = trig::cos(rad), sn = trig::sin(rad);
  }
  // A 10 by 4 box with its corner at (0, 0), turned by 90 about its centre (5, 2), spans x 3 to 7
  // and y -3 to 7. A turn can thus reach negative coordinates, which the later shift takes up.
  const curve::Affine r{cs, sn, -sn, cs, 0, 0};
  return curve::Affine::translate({c.x, c.y}) * r * curve::Affine::translate({-c.x, -c.y});
}

struct Box {
  // Starts inside out, so a box that never met a finite point keeps x1 below x0; shelf_rows tests
  // for that.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

Box bounds(const std::vector<overlay::Ring>& rings) {
  Box b;
  for (const overlay::Ring& ring : rings)
    for (const overlay::Point& p : ring)
      if (std::isfinite(p.x) && std::isfinite(p.y))
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  return b;
}

std::vector<overlay::Ring> mapped(const std::vector<overlay::Ring>& rings, const curve::Affine& m) {
  std::vector<overlay::Ring> out = rings;
  for (overlay::Ring& ring : out)
    for (overlay::Point& p : ring) {
      const curve::Point q = m * curve::Point{p.x, p.y};
      p = {q.x, q.y};
    }
  return out;
}

// `row` and `offset` say where the grown raster goes and `left` where its left edge then lies.
// `area` and `height` belong to the turned outline's box, without the margin.
struct Candidate {
  std::size_t row = 0;
  double offset = 0;
  double left = 0;
  double area = 0;
  double height = 0;
  curve::Affine turn;
  SpanRaster raster;
};

// The smaller start row wins outright, then a left edge that is further left by more than tau.
// With tau 10, left edges at 50 and 55 count as level and the box sizes decide. A full tie returns
// false, so the earlier angle is kept.
bool better(const Candidate& c, const Candidate& best, double tau) {
  if (c.row != best.row) return c.row < best.row;
  if (c.left < best.left - tau) return true;
  if (c.left > best.left + tau) return false;
  // Equal areas: the one less tall across the rows wins, so a long part
  // lies flat and the sheet is used from the top down.
  if (std::fabs(c.area - best.area) <= 1e-9 * std::max(best.area, 1.0)) return c.height < best.height - 1e-9;
  return c.area < best.area;
}

// The first start row at which the raster fits, and its smallest offset.
std::optional<std::pair<std::size_t, double>> first_fit(const FreeRows& free, const SpanRaster& g, std::size_t limit) {
  std::vector<std::size_t> order;
  std::vector<double> widest;
  for (std::size_t j = 0; j < g.rows.size(); ++j) {
    if (g.rows[j].empty()) continue;
    order.push_back(j);
  }
  widest.resize(g.rows.size(), 0);
  for (std::size_t j : order)
    for (const Span& s : g.rows[j]) widest[j] = std::max(widest[j], s.b - s.a);
  // Wide rows are the likeliest to leave no offset, so testing them first ends a hopeless start
  // row early. The order does not change the answer, since every row has to pass.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return widest[l] > widest[r]; });

  SpanRow set, scratch;
  for (std::size_t s = 0; s <= limit; ++s) {
    // `set` holds the horizontal shifts still possible, at first those that keep the raster
    // between the free edges. With free space from 2 to 98 and a raster from 10 to 30, that is -8
    // to 68.
    set.assign(1, {free.left - g.min_x, free.right - g.max_x});
    for (std::size_t j : order) {
      for (const Span& sp : g.rows[j]) {
        // s + j stays inside free.rows only because the caller's limit is at most free.rows.size()
        // - g.rows.size().
        constrain(set, free.rows[s + j], sp.a, sp.b, scratch);
        set.swap(scratch);
        if (set.empty()) break;
      }
      if (set.empty()) break;
    }
    if (!set.empty()) return std::pair{s, set.front().a};
  }
  return std::nullopt;
}

std::optional<Candidate> place(const FreeRows& free, const Unit& unit, double m, bool rotate) {
  const Box b = bounds(unit.outline);
  const curve::Point centre{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  std::optional<Candidate> best;
  double tau = 0;
  bool first = true;
  for (double angle : kNestAngles) {
    // Without rotation the loop ends at the first turned angle, so 0 has to come first in
    // kNestAngles or nothing would be tried.
    if (!rotate && angle != 0) break;
    const curve::Affine turn = turn_about(angle, centre);
    const std::vector<overlay::Ring> turned = angle == 0 ? unit.outline : mapped(unit.outline, turn);
    const auto raster = rasterize(turned, free.cell);
    if (!raster) continue;
    SpanRaster g = grow(*raster, m);
    // tau is fixed by the first angle that rasterizes, so all angles of a unit are compared with
    // the same tolerance.
    if (first) tau = kTauShare * (g.max_x - g.min_x), first = false;
    // Skips a raster taller or wider than the free area. The row test also keeps the unsigned
    // subtraction below from wrapping.
    if (g.rows.size() > free.rows.size() || free.right - g.max_x < free.left - g.min_x) continue;
    std::size_t limit = free.rows.size() - g.rows.size();
    // A later start row would lose in better() anyway, so the search need not go past the best row
    // found so far.
    if (best) limit = std::min(limit, best->row);
    const auto fit = first_fit(free, g, limit);
    if (!fit) continue;
    const Box tb = bounds(turned);
    Candidate c{fit->first, fit->second, fit->second + g.min_x, (tb.x1 - tb.x0) * (tb.y1 - tb.y0), tb.y1 - tb.y0,
                turn, std::move(g)};
    if (!best || better(c, *best, tau)) best = std::move(c);
  }
  return best;
}

// The lowest edge the placed parts reach.
double used_length(const std::vector<std::pair<Unit*, curve::Affine>>& placed) {
  // With nothing placed the result is minus infinity, which no layout could beat; nest_objects
  // therefore checks for unfit parts before comparing lengths.
  double low = -INFINITY;
  for (const auto& [u, placement] : placed) low = std::max(low, bounds(mapped(u->outline, placement)).y1);
  return low;
}

// Every part's bounding box, long side flat when it may turn, in rows across
// the sheet from the top: tallest first, each on the first row with room,
// else on a new row below. `space` is kept between boxes and from the
// sheet's edges. Nothing when a part does not fit.
std::optional<std::vector<std::pair<Unit*, curve::Affine>>> shelf_rows(const std::vector<Unit*>& units, double w,
                                                                     double h, double space, bool rotate) {
  struct Item {
    Unit* unit;
    curve::Affine turn;
    Box box;  // after the turn
  };
  std::vector<Item> items;
  items.reserve(units.size());
  for (Unit* u : units) {
    const Box b = bounds(u->outline);
    if (!(b.x1 >= b.x0 && b.y1 >= b.y0)) return std::nullopt;
    curve::Affine turn = curve::Affine::identity();
    if (rotate && b.y1 - b.y0 > b.x1 - b.x0) turn = turn_about(90, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
    items.push_back({u, turn, bounds(mapped(u->outline, turn))});
  }
  // Tallest first means the box that opens a row sets its height and later boxes fit within it.
  // Equal heights keep the caller's order.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.box.y1 - a.box.y0 > b.box.y1 - b.box.y0; });
  struct Row {
    double top, height, next_x;
  };
  std::vector<Row> rows;
  std::vector<std::pair<Unit*, curve::Affine>> out;
  out.reserve(items.size());
  for (const Item& it : items) {
    const double bw = it.box.x1 - it.box.x0, bh = it.box.y1 - it.box.y0;
    if (space + bw > w - space) return std::nullopt;
    // On a sheet 100 wide with space 4, boxes 30 wide start at 4 and 38; a third would end at 102,
    // past the limit of 96, and opens a new row.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return r.next_x + bw <= w - space && bh <= r.height; });
    if (row == rows.end()) {
      const double top = rows.empty() ? space : rows.back().top + rows.back().height + space;
      if (top + bh > h - space) return std::nullopt;
      rows.push_back({top, bh, space});
      // push_back may have moved the rows, so the iterator is taken afresh.
      row = rows.end() - 1;
    }
    out.emplace_back(it.unit, curve::Affine::translate({row->next_x - it.box.x0, row->top - it.box.y0}) * it.turn);
    row->next_x += bw + space;
  }
  return out;
}

// The placement stands on the left, so it acts after the object's own transform, in sheet
// coordinates.
model::Transform premultiplied(const curve::Affine& p, const model::Transform& t) {
  const curve::Affine m = p * curve::Affine{t[0], t[1], t[2], t[3], t[4], t[5]};
  return {m.a, m.b, m.c, m.d, m.e, m.f};
}

}  // namespace

NestReport nest_objects(model::Document& doc, const std::vector<std::uint64_t>& ids, double gap, bool rotate,
                        bool keep_clear) {
  NestReport report;
  Gathered g = gather(doc, ids, keep_clear);
  // Half the gap goes to each of two neighbours, plus a fixed minimum: a gap of 4 gives 2.051. A
  // negative or non-finite gap counts as zero.
  const double m = std::isfinite(gap) ? std::max(gap, 0.0) / 2 + kMinMargin : kMinMargin;
  const double w = doc.width, h = doc.height;
  // Row height of the raster: a 3000 by 2000 sheet gives about 1.33, while a 300 by 200 sheet
  // would give 0.13 and is held at 0.25.
  double c = std::min(w, h) / 1500;
  c = std::isnan(c) ? 0.25 : std::max(c, 0.25);

  FreeRows free;
  free.cell = c;
  free.top = m;
  free.left = m;
  free.right = w - m;
  // A sheet too small for the margins, or one needing 1e8 rows or more, leaves the table without
  // rows, so place() finds no room.
  if (w - m > m && h - 2 * m > 0) {
    const double rows = std::floor((h - 2 * m) / c);
    if (rows >= 1 && rows < 1e8) free.rows.assign(static_cast<std::size_t>(rows), SpanRow{{m, w - m}});
  }

  for (const auto& ob : g.obstacles)
    if (auto r = rasterize(ob, c)) subtract(free, grow(*r, m));

  std::vector<Unit*> movable;
  // Locked units leave the free space in this pass, before any movable unit is placed.
  for (Unit& u : g.units) {
    u.raster = rasterize(u.outline, c);
    if (!u.raster) {
      report.left.push_back({u.ids, u.name, "empty"});
    } else if (u.locked) {
      subtract(free, grow(*u.raster, m));
      report.left.push_back({u.ids, u.name, "locked"});
    } else {
      // `movable` and `placed` point into g.units, which must not grow or be reordered from here
      // on.
      movable.push_back(&u);
    }
  }
  std::stable_sort(movable.begin(), movable.end(),
                   [](const Unit* l, const Unit* r) { return l->raster->area() > r->raster->area(); });

  // Taken before unfit parts are reported: empty or locked units rule out the row layout, parts
  // that merely found no room do not.
  const bool sheet_clear = g.obstacles.empty() && report.left.empty();
  std::vector<std::pair<Unit*, curve::Affine>> placed;
  std::vector<NestLeft> unfit;
  for (Unit* u : movable) {
    auto best = place(free, *u, m, rotate);
    if (!best) {
      unfit.push_back({u->ids, u->name, "no_fit"});
      continue;
    }
    // Brings the raster's top to its start row. With free.top 2.051, cells of 0.25 and row 8 the
    // target is 4.051, so a raster top of -10 gives a dy of 14.051.
    const double dy = free.top + static_cast<double>(best->row) * c - best->raster.top;
    subtract(free, best->raster, best->offset, dy);
    placed.emplace_back(u, curve::Affine::translate({best->offset, dy}) * best->turn);
  }
  // On a clear sheet, rows of bounding boxes are a candidate too (parts of
  // about one height, as labels and panels are, pack better in rows than
  // one by one): taken when they hold every part and end higher up.
  if (sheet_clear && !movable.empty())
    if (auto rows = shelf_rows(movable, w, h, 2 * m, rotate))
      if (!unfit.empty() || used_length(*rows) < used_length(placed)) {
        placed = std::move(*rows);
        unfit.clear();
      }
  report.left.insert(report.left.end(), unfit.begin(), unfit.end());
  // All objects of a unit receive the same placement, which keeps a group's parts in position
  // relative to each other.
  for (const auto& [u, placement] : placed) {
    for (std::uint64_t id : u->ids)
      for (model::Layer& layer : doc.layers)
        for (model::Object& o : layer.objects)
          if (o.id == id) o.transform = premultiplied(placement, o.transform);
    report.moved.insert(report.moved.end(), u->ids.begin(), u->ids.end());
  }
  return report;
}

std::string nest_report_json(const NestReport& report) { return json::to_json_compact(report); }

}  // namespace cutting
