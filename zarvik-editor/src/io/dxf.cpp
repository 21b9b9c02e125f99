#include "zarvik-editor/io/dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "zarvik-core/base/numtext.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/io/export_frame.h"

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

std::optional<double> value(Entity e, std::int32_t code) {
  for (const DxfPair& p : e)
    if (p.code == code) return number(p.value);
  return std::nullopt;
}

// LWPOLYLINE and SPLINE: each 10 gives x, a following 20 adds the point.
std::optional<DxfShape> point_list(Entity e) {
  DxfShape shape;
  if (auto flags = value(e, 70)) shape.closed = (static_cast<std::int64_t>(*flags) & 1) != 0;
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

std::optional<DxfShape> line_shape(Entity e) {
  auto x0 = value(e, 10), y0 = value(e, 20), x1 = value(e, 11), y1 = value(e, 21);
  if (!x0 || !y0 || !x1 || !y1) return std::nullopt;
  return DxfShape{{{*x0, *y0}, {*x1, *y1}}, false};
}

std::optional<DxfShape> circle_shape(Entity e) {
  auto cx = value(e, 10), cy = value(e, 20), r = value(e, 40);
  if (!cx || !cy || !r) return std::nullopt;
  DxfShape shape{{}, true};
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
  DxfShape shape{{}, false};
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
  DxfShape shape{{}, std::fabs(t1 - t0) >= 2 * kPi - 1e-6};
  for (int i = 0; i <= kRoundSteps; ++i) {
    const double t = t0 + (t1 - t0) * i / kRoundSteps;
    shape.points.emplace_back(*cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot),
                              *cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot));
  }
  return shape;
}

model::Object dxf_object(const DxfShape& shape, double min_x, double max_y) {
  model::SubPath sub;
  sub.closed = shape.closed;
  for (const auto& [x, y] : shape.points) sub.anchors.push_back({{x - min_x, max_y - y}, {}, {}});
  model::Object o;
  o.name = "DXF";
  o.geometry.value = model::VectorPath{{std::move(sub)}};
  o.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.25};
  return o;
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
  std::string_view code_line, value_line;
  // The pairs of a large file are many small records: counted as their list
  // grows, they may take three quarters of the budget (the shapes are made
  // in the rest), and reading ends there as it ends at a malformed code.
  std::size_t room = 0;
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
  std::vector<Entity> entities;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0) continue;
    std::size_t end = i + 1;
    while (end < pairs.size() && pairs[end].code != 0) ++end;
    if (!budget.take(sizeof(Entity))) break;
    entities.push_back(Entity(pairs).subspan(i, end - i));
  }
  std::vector<DxfShape> shapes;
  for (std::size_t i = 0; i < entities.size() && !budget.spent; ++i) {
    const Entity e = entities[i];
    const std::string_view type = e.front().value;
    std::optional<DxfShape> shape;
    if (type == "LINE") {
      shape = line_shape(e);
    } else if (type == "LWPOLYLINE" || type == "SPLINE") {
      shape = point_list(e);
    } else if (type == "CIRCLE") {
      shape = circle_shape(e);
    } else if (type == "ARC") {
      shape = arc_shape(e, budget);
    } else if (type == "ELLIPSE") {
      shape = ellipse_shape(e);
    } else if (type == "POLYLINE") {
      DxfShape poly;
      if (auto flags = value(e, 70)) poly.closed = (static_cast<std::int64_t>(*flags) & 1) != 0;
      while (i + 1 < entities.size() && entities[i + 1].front().value == "VERTEX") {
        const Entity v = entities[++i];
        auto x = value(v, 10), y = value(v, 20);
        if (x && y) poly.points.emplace_back(*x, *y);
      }
      if (poly.points.size() >= 2) shape = std::move(poly);
    }
    // Each shape becomes an object of the document: counted at what it will
    // cost there, so the budget bounds the document too.
    if (shape && budget.paint(shape->points.size()))
      shapes.push_back(std::move(*shape));
  }
  return shapes;
}

kv::Result<model::Document> read_dxf(std::string_view text, const std::optional<std::string>& file_name,
                                     ImportBudget& budget) {
  const std::vector<DxfPair> pairs = read_dxf_pairs(text, budget);
  if (pairs.empty()) return kv::fail("Not a readable DXF file.");
  std::vector<DxfShape> shapes = read_dxf_shapes(pairs, budget);
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const DxfShape& s : shapes)
    for (const auto& [x, y] : s.points) {
      if (!std::isnan(x)) min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      if (!std::isnan(y)) min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  if (!std::isfinite(min_x)) return kv::fail("No supported DXF entities found.");
  auto extent = [](double v) { return std::isnan(v) ? 1.0 : std::max(v, 1.0); };
  model::Document doc;
  doc.width = extent(max_x - min_x);
  doc.height = extent(max_y - min_y);
  doc.background = model::kWhite;
  const std::string hash = sha256::hex_digest(text);
  std::uint64_t next = 1;
  doc.layers.reserve(shapes.size());
  for (DxfShape& s : shapes) {
    if (s.closed && s.points.size() >= 2) {
      const auto& [fx, fy] = s.points.front();
      const auto& [lx, ly] = s.points.back();
      if (std::hypot(lx - fx, ly - fy) <= kCloseDistance) {
        s.points.pop_back();
        if (s.points.size() < 3) continue;
      }
    }
    if (s.points.size() < 2) continue;
    model::Object o = dxf_object(s, min_x, max_y);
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
