#include "zarvik-editor/io/dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <unordered_map>

#include "zarvik-core/base/numtext.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/io/export_frame.h"
#include "dxf_spline.h"

namespace exports {
namespace {

constexpr double kDxfFlatten = 0.25;

void line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

}  // namespace

std::string write_dxf(const model::Document& doc, DxfUnits units) {
  double scale = 1.0;
  std::string out;
  for (std::string_view l : {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015"}) line(out, l);
  if (units != DxfUnits::Px) {
    const bool mm = units == DxfUnits::Mm;
    scale = mm ? 25.4 / 96 : 1.0 / 96;
    for (std::string_view l : {"9", "$INSUNITS", "70", mm ? "4" : "1", "9", "$MEASUREMENT", "70", mm ? "1" : "0"})
      line(out, l);
  }
  for (std::string_view l : {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) line(out, l);
  for_each_written(doc, [&](const model::Object& o) {
    for (curve::Polyline& poly : curve::flatten_polylines(object_paths::world_path(o), kDxfFlatten)) {
      std::vector<curve::Point>& pts = poly.points;
      if (pts.size() < 2) continue;
      if (poly.closed) {
        if (pts.back() == pts.front()) pts.pop_back();
        if (pts.size() < 2) continue;
      }
      for (std::string_view l : {"0", "LWPOLYLINE", "8", "0", "90"}) line(out, l);
      line(out, std::to_string(pts.size()));
      line(out, "70");
      line(out, poly.closed ? "1" : "0");
      for (const curve::Point& p : pts) {
        line(out, "10");
        append_fixed(out, p.x * scale, 4);
        out += '\n';
        line(out, "20");
        append_fixed(out, (doc.height - p.y) * scale, 4);
        out += '\n';
      }
    }
  });
  for (std::string_view l : {"0", "ENDSEC", "0", "EOF"}) line(out, l);
  return out;
}

std::string to_dxf(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  return write_dxf(export_document(doc, ids), DxfUnits::Px);
}

}  // namespace exports

namespace imports {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kCloseDistance = 1e-6;
constexpr int kRoundSteps = 72;
// Blocks placed inside blocks, at most this deep; and at most this many
// entities drawn in all, so that references cannot multiply a small file
// past what a document holds.
constexpr int kMaxInsertDepth = 16;
constexpr std::size_t kMaxPlacedEntities = 2000000;
// An arc of more turns retraces itself: a sweep the file gives as 1e300
// degrees is drawn with at most this many steps.
constexpr double kMaxArcSteps = kRoundSteps * 100;

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::int32_t> parse_code(std::string_view s) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// A value that reads as infinite would give a document of infinite size,
// which no snapshot or project file can hold: it counts as unreadable.
std::optional<double> number(std::string_view s) {
  auto v = numtext::parse_double(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

using Entity = std::span<const DxfPair>;

// Bit 1 of a group-70 flag word; a value no integer can hold sets no bits.
bool closed_flag(double flags) {
  return std::fabs(flags) < 9.0e18 && (static_cast<std::int64_t>(flags) & 1) != 0;
}

std::optional<double> value(Entity e, std::int32_t code) {
  for (const DxfPair& p : e)
    if (p.code == code) return number(p.value);
  return std::nullopt;
}

// LWPOLYLINE: each 10 gives x, a following 20 adds the point.
std::optional<DxfShape> point_list(Entity e) {
  DxfShape shape;
  shape.entity = "LWPOLYLINE";
  if (auto flags = value(e, 70)) shape.closed = closed_flag(*flags);
  std::optional<double> x;
  for (const DxfPair& p : e.subspan(1)) {
    if (p.code == 10) {
      x = number(p.value);
      if (!x) return std::nullopt;
    } else if (p.code == 20 && x) {
      auto y = number(p.value);
      if (!y) return std::nullopt;
      shape.points.emplace_back(*x, *y);
      x.reset();
    }
  }
  if (shape.points.size() < 2) return std::nullopt;
  return shape;
}

// SPLINE: degree (71), knots (40), weights (41), control points (10, 20) and
// fit points (11, 21), each list in file order.
std::optional<DxfShape> spline_entity(Entity e) {
  DxfSpline sp;
  if (auto flags = value(e, 70)) sp.closed = closed_flag(*flags);
  if (auto degree = value(e, 71)) sp.degree = *degree >= 0 && *degree <= 64 ? static_cast<int>(*degree) : 0;
  std::optional<double> x, fx;
  for (const DxfPair& p : e.subspan(1)) {
    if (p.code != 10 && p.code != 20 && p.code != 11 && p.code != 21 && p.code != 40 && p.code != 41) continue;
    const auto v = number(p.value);
    if (!v) return std::nullopt;
    const double n = *v;
    if (p.code == 40) {
      sp.knots.push_back(n);
    } else if (p.code == 41) {
      sp.weights.push_back(n);
    } else if (p.code == 10) {
      x = n;
    } else if (p.code == 11) {
      fx = n;
    } else if (p.code == 20 && x) {
      sp.controls.emplace_back(x.value_or(0.0), n);
      x.reset();
    } else if (p.code == 21 && fx) {
      sp.fit.emplace_back(fx.value_or(0.0), n);
      fx.reset();
    }
  }
  return spline_shape(sp);
}

std::optional<DxfShape> line_shape(Entity e) {
  auto x0 = value(e, 10), y0 = value(e, 20), x1 = value(e, 11), y1 = value(e, 21);
  if (!x0 || !y0 || !x1 || !y1) return std::nullopt;
  return DxfShape{{{*x0, *y0}, {*x1, *y1}}, {}, false, "LINE"};
}

std::optional<DxfShape> circle_shape(Entity e) {
  auto cx = value(e, 10), cy = value(e, 20), r = value(e, 40);
  if (!cx || !cy || !r) return std::nullopt;
  DxfShape shape{{}, {}, true, "CIRCLE"};
  for (int i = 0; i <= kRoundSteps; ++i) {
    const double a = 2 * kPi * i / kRoundSteps;
    shape.points.emplace_back(*cx + *r * std::cos(a), *cy + *r * std::sin(a));
  }
  return shape;
}

std::optional<DxfShape> arc_shape(Entity e, ImportBudget& budget) {
  auto cx = value(e, 10), cy = value(e, 20), r = value(e, 40), d0 = value(e, 50), d1 = value(e, 51);
  if (!cx || !cy || !r || !d0 || !d1) return std::nullopt;
  const double a0 = *d0 * kPi / 180;
  double a1 = *d1 * kPi / 180;
  if (a0 > a1) a1 += 2 * kPi;
  // The sweep's share of a turn is rounded to 1e-9 first, so that 20
  // degrees is four steps and not five through a last-bit error.
  const double steps = std::round((a1 - a0) / (2 * kPi) * kRoundSteps * 1e9) / 1e9;
  if (steps > kMaxArcSteps) budget.partial = true;
  const int n = std::isnan(steps) ? 2 : std::max(static_cast<int>(std::min(std::ceil(steps), kMaxArcSteps)), 2);
  DxfShape shape{{}, {}, false, "ARC"};
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    shape.points.emplace_back(*cx + *r * std::cos(a), *cy + *r * std::sin(a));
  }
  return shape;
}

std::optional<DxfShape> ellipse_shape(Entity e) {
  auto cx = value(e, 10), cy = value(e, 20), mx = value(e, 11), my = value(e, 21), ratio = value(e, 40);
  if (!cx || !cy || !mx || !my || !ratio) return std::nullopt;
  const double t0 = value(e, 41).value_or(0.0);
  const double t1 = value(e, 42).value_or(2 * kPi);
  const double a = std::hypot(*mx, *my);
  if (a == 0) return std::nullopt;
  const double b = a * *ratio;
  const double rot = std::atan2(*my, *mx);
  DxfShape shape{{}, {}, std::fabs(t1 - t0) >= 2 * kPi - 1e-6, "ELLIPSE"};
  for (int i = 0; i <= kRoundSteps; ++i) {
    const double t = t0 + (t1 - t0) * i / kRoundSteps;
    shape.points.emplace_back(*cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot),
                              *cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot));
  }
  return shape;
}

// x' = a x + c y + e, y' = b x + d y + f
struct Place {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  std::pair<double, double> operator()(std::pair<double, double> p) const {
    return {a * p.first + c * p.second + e, b * p.first + d * p.second + f};
  }
  Place then(const Place& outer) const {
    return {outer.a * a + outer.c * b, outer.b * a + outer.d * b, outer.a * c + outer.c * d,
            outer.b * c + outer.d * d, outer.a * e + outer.c * f + outer.e, outer.b * e + outer.d * f + outer.f};
  }
  bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

void place(DxfShape& s, const Place& m) {
  if (m.identity()) return;
  for (auto& p : s.points) p = m(p);
  for (auto& pair : s.controls)
    for (auto& p : pair) p = m(p);
}

struct Block {
  std::size_t first = 0, end = 0;  // entity indices of its content
  std::pair<double, double> base;
};

class ShapeReader {
 public:
  ShapeReader(const std::vector<DxfPair>& pairs, ImportBudget& budget) : budget_(budget) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].code != 0) continue;
      std::size_t end = i + 1;
      while (end < pairs.size() && pairs[end].code != 0) ++end;
      if (!budget_.take(sizeof(Entity))) break;
      entities_.push_back(Entity(pairs).subspan(i, end - i));
    }
    // Block definitions: BLOCK, its entities, ENDBLK.
    for (std::size_t i = 0; i < entities_.size(); ++i) {
      if (entities_[i].front().value != "BLOCK") continue;
      Block b;
      b.first = i + 1;
      b.base = {value(entities_[i], 10).value_or(0.0), value(entities_[i], 20).value_or(0.0)};
      std::size_t j = i + 1;
      while (j < entities_.size() && entities_[j].front().value != "ENDBLK") ++j;
      b.end = j;
      in_block_.emplace_back(i, j);
      if (auto name = text(entities_[i], 2)) blocks_.emplace(std::string(*name), b);
      i = j;
    }
  }

  std::vector<DxfShape> run() {
    std::size_t from = 0;
    for (const auto& [begin, end] : in_block_) {
      draw(from, begin, Place{}, 0);
      from = end + 1;
    }
    draw(from, entities_.size(), Place{}, 0);
    return std::move(out_);
  }

 private:
  static std::optional<std::string_view> text(Entity e, std::int32_t code) {
    for (const DxfPair& p : e)
      if (p.code == code) return p.value;
    return std::nullopt;
  }

  void draw(std::size_t begin, std::size_t end, const Place& m, int depth) {
    for (std::size_t i = begin; i < end && !budget_.spent; ++i) {
      // Every entity drawn, a block's once per reference, is work of the
      // import; past the reader's own count the rest is left out.
      if (++drawn_ > kMaxPlacedEntities) {
        budget_.stop();
        return;
      }
      if (!budget_.step()) return;
      const Entity e = entities_[i];
      const std::string_view type = e.front().value;
      std::optional<DxfShape> shape;
      if (type == "LINE") {
        shape = line_shape(e);
      } else if (type == "LWPOLYLINE") {
        shape = point_list(e);
      } else if (type == "SPLINE") {
        shape = spline_entity(e);
      } else if (type == "CIRCLE") {
        shape = circle_shape(e);
      } else if (type == "ARC") {
        shape = arc_shape(e, budget_);
      } else if (type == "ELLIPSE") {
        shape = ellipse_shape(e);
      } else if (type == "POLYLINE") {
        DxfShape poly;
        poly.entity = "POLYLINE";
        if (auto flags = value(e, 70)) poly.closed = closed_flag(*flags);
        while (i + 1 < end && entities_[i + 1].front().value == "VERTEX") {
          const Entity v = entities_[++i];
          auto x = value(v, 10), y = value(v, 20);
          if (x && y) poly.points.emplace_back(*x, *y);
        }
        if (poly.points.size() >= 2) shape = std::move(poly);
      } else if (type == "INSERT") {
        insert(e, m, depth);
      }
      // Each shape becomes an object of the document: counted at what it
      // will cost there, so the budget bounds the document too.
      if (shape && budget_.paint(shape->points.size())) {
        place(*shape, m);
        out_.push_back(std::move(*shape));
      }
    }
  }

  // A block reference: the block's content moved from its base point to
  // the insertion point, scaled and turned; MINSERT's rows and columns.
  void insert(Entity e, const Place& m, int depth) {
    const auto name = text(e, 2);
    if (!name) return;
    const auto found = blocks_.find(std::string(*name));
    if (found == blocks_.end()) return;
    if (depth >= kMaxInsertDepth) {
      budget_.partial = true;
      return;
    }
    const Block& b = found->second;
    const double x = value(e, 10).value_or(0.0), y = value(e, 20).value_or(0.0);
    const double sx = value(e, 41).value_or(1.0), sy = value(e, 42).value_or(1.0);
    const double turn = value(e, 50).value_or(0.0) * kPi / 180;
    const double cols = std::clamp(value(e, 70).value_or(1.0), 1.0, 1e6), rows = std::clamp(value(e, 71).value_or(1.0), 1.0, 1e6);
    const double dx = value(e, 44).value_or(0.0), dy = value(e, 45).value_or(0.0);
    const double cs = std::cos(turn), sn = std::sin(turn);
    for (int r = 0; r < static_cast<int>(rows); ++r)
      for (int c = 0; c < static_cast<int>(cols); ++c) {
        const double ox = c * dx, oy = r * dy;
        // p' = insertion + R · (S · (p − base) + offset)
        const Place local{cs * sx,
                          sn * sx,
                          -sn * sy,
                          cs * sy,
                          x + cs * (ox - sx * b.base.first) - sn * (oy - sy * b.base.second),
                          y + sn * (ox - sx * b.base.first) + cs * (oy - sy * b.base.second)};
        draw(b.first, b.end, local.then(m), depth + 1);
        if (budget_.spent) return;
      }
  }

  std::vector<Entity> entities_;
  std::vector<std::pair<std::size_t, std::size_t>> in_block_;  // BLOCK .. ENDBLK
  std::unordered_map<std::string, Block> blocks_;
  ImportBudget& budget_;
  std::vector<DxfShape> out_;
  std::size_t drawn_ = 0;
};

model::Object dxf_object(const DxfShape& shape, const Place& to_doc) {
  model::SubPath sub;
  sub.closed = shape.closed;
  for (const auto& p : shape.points) {
    const auto [x, y] = to_doc(p);
    sub.anchors.push_back({{x, y}, {}, {}});
  }
  for (std::size_t i = 0; i < shape.controls.size() && i + 1 < shape.points.size() + (shape.closed ? 1 : 0); ++i) {
    const auto [ax, ay] = to_doc(shape.controls[i][0]);
    const auto [bx, by] = to_doc(shape.controls[i][1]);
    sub.anchors[i].handle_out = model::Point{ax, ay};
    sub.anchors[(i + 1) % sub.anchors.size()].handle_in = model::Point{bx, by};
  }
  model::Object o;
  o.name = "DXF";
  o.geometry.value = model::VectorPath{{std::move(sub)}};
  o.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.25};
  return o;
}

// A closed shape whose last point is its first draws that point once; the
// last segment's curve, if any, becomes the closing one.
bool drop_closing_point(DxfShape& s) {
  if (!s.closed || s.points.size() < 2) return false;
  const auto& [fx, fy] = s.points.front();
  const auto& [lx, ly] = s.points.back();
  if (std::hypot(lx - fx, ly - fy) > kCloseDistance) return false;
  s.points.pop_back();
  return true;
}

}  // namespace

std::vector<DxfPair> read_dxf_pairs(std::string_view text, ImportBudget& budget) {
  std::vector<DxfPair> pairs;
  std::size_t at = 0;
  auto next_line = [&](std::string_view& out) {
    if (at > text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    out = text.substr(at, end - at);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    at = end + 1;
    return true;
  };
  // The pairs of a large file are many small records: counted as their list
  // grows, they may take three quarters of the budget (the shapes are made
  // in the rest), and reading ends there as it ends at a malformed code.
  std::size_t room = 0;
  std::string_view code_line, value_line;
  while (next_line(code_line)) {
    auto code = parse_code(code_line);
    if (!code || !next_line(value_line)) break;
    if (pairs.size() == room) {
      const std::size_t more = std::max<std::size_t>(1024, room);
      if (budget.used + more * sizeof(DxfPair) > budget.limit / 4 * 3) {
        budget.partial = true;
        break;
      }
      budget.take(more * sizeof(DxfPair));
      room += more;
      pairs.reserve(room);
    }
    pairs.push_back({*code, trim(value_line)});
  }
  return pairs;
}

std::vector<DxfShape> read_dxf_shapes(const std::vector<DxfPair>& pairs, ImportBudget& budget) {
  return ShapeReader(pairs, budget).run();
}

double dxf_unit_scale(const std::vector<DxfPair>& pairs) {
  // Document pixels per unit of $INSUNITS, 96 to the inch.
  constexpr double kInch = 96, kMetre = 96 / 0.0254;
  static constexpr double kScale[] = {
      1,                       // 0 unitless
      kInch,                   // 1 inches
      kInch * 12,              // 2 feet
      kInch * 63360,           // 3 miles
      kMetre / 1000,           // 4 millimetres
      kMetre / 100,            // 5 centimetres
      kMetre,                  // 6 metres
      kMetre * 1000,           // 7 kilometres
      kInch * 1e-6,            // 8 microinches
      kInch / 1000,            // 9 mils
      kInch * 36,              // 10 yards
      kMetre * 1e-10,          // 11 angstroms
      kMetre * 1e-9,           // 12 nanometres
      kMetre * 1e-6,           // 13 microns
      kMetre / 10,             // 14 decimetres
      kMetre * 10,             // 15 decametres
      kMetre * 100,            // 16 hectometres
      kMetre * 1e9,            // 17 gigametres
      kMetre * 1.495978707e11, // 18 astronomical units
      kMetre * 9.4607304725808e15,  // 19 light years
      kMetre * 3.0856775814913673e16,  // 20 parsecs
      kMetre * 1200 / 3937,    // 21 US survey feet
      kMetre * 100 / 3937,     // 22 US survey inches
      kMetre * 3600 / 3937,    // 23 US survey yards
      kMetre * 6336000 / 3937, // 24 US survey miles
  };
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].code != 9 || pairs[i].value != "$INSUNITS" || pairs[i + 1].code != 70) continue;
    const auto code = numtext::parse_double(pairs[i + 1].value);
    if (!code || *code < 0 || *code >= static_cast<double>(std::size(kScale)) || *code != std::floor(*code)) return 1;
    return kScale[static_cast<std::size_t>(*code)];
  }
  return 1;
}

std::optional<DxfBox> dxf_bounds(const std::vector<DxfShape>& shapes) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto grow = [&](double x, double y) {
    if (!std::isnan(x)) x0 = std::min(x0, x), x1 = std::max(x1, x);
    if (!std::isnan(y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const DxfShape& s : shapes) {
    for (const auto& [x, y] : s.points) grow(x, y);
    for (std::size_t i = 0; i < s.controls.size() && i + 1 <= s.points.size(); ++i) {
      const auto& p0 = s.points[i];
      const auto& p3 = s.points[(i + 1) % s.points.size()];
      const curve::CubicBez cubic{{p0.first, p0.second},
                                  {s.controls[i][0].first, s.controls[i][0].second},
                                  {s.controls[i][1].first, s.controls[i][1].second},
                                  {p3.first, p3.second}};
      const curve::Rect r = curve::bounding_box(cubic);
      grow(r.x0, r.y0);
      grow(r.x1, r.y1);
    }
  }
  if (!std::isfinite(x0) || !std::isfinite(y0)) return std::nullopt;
  return DxfBox{x0, y0, x1, y1};
}

kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name,
                                     ImportBudget& budget) {
  const std::vector<DxfPair> pairs = read_dxf_pairs(text, budget);
  if (pairs.empty()) return kv::fail("Not a readable DXF file.");
  std::vector<DxfShape> shapes = read_dxf_shapes(pairs, budget);
  const auto box = dxf_bounds(shapes);
  if (!box || !std::isfinite(box->x0)) return kv::fail("No supported DXF entities found.");
  const double unit = dxf_unit_scale(pairs);
  auto extent = [&](double v) { return std::isnan(v) ? 1.0 : std::max(v * unit, 1.0); };
  model::Document doc;
  doc.width = extent(box->x1 - box->x0);
  doc.height = extent(box->y1 - box->y0);
  doc.background = model::kWhite;
  // The drawing's top-left corner is the origin and y points down.
  const Place to_doc{unit, 0, 0, -unit, -box->x0 * unit, box->y1 * unit};
  const std::string hash = sha256::hex_digest(text);
  std::uint64_t next = 1;
  doc.layers.reserve(shapes.size());
  for (DxfShape& s : shapes) {
    // A closed ring of two points once its closing point is gone draws nothing.
    if (drop_closing_point(s) && s.points.size() < 3 && s.controls.empty()) continue;
    if (s.points.size() < 2 && s.controls.empty()) continue;
    model::Object o = dxf_object(s, to_doc);
    o.id = next++;
    o.origin = model::Origin{model::Origin::Imported{"dxf", file_name, hash}};
    model::Layer layer;
    layer.id = next++;
    layer.name = "DXF";
    layer.objects.push_back(std::move(o));
    doc.layers.push_back(std::move(layer));
  }
  doc.next_id = next;
  return doc;
}

kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name) {
  ImportBudget budget;
  return read_dxf(text, file_name, budget);
}

}  // namespace imports
