#include "zarvik-editor/io/dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <unordered_map>

#include "zarvik-core/base/numtext.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/io/export_frame.h"
#include "dxf_geometry.h"
#include "dxf_spline.h"

namespace exports {
namespace {

constexpr double kDxfFlatten = 0.25;

void line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

}  // namespace

// Release 12 DXF, the form cutting and CAD programs read most widely. It
// needs no handles, tables or subclass markers, so a header and entities
// make a complete file; each outline is a POLYLINE of VERTEX records on
// layer 0. The unit header is for the readers that look for it.
std::string write_dxf(const model::Document& doc, DxfUnits units) {
  double scale = 1.0;
  std::string out;
  for (std::string_view l : {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009"}) line(out, l);
  if (units != DxfUnits::Px) {
    const bool mm = units == DxfUnits::Mm;
    scale = mm ? 25.4 / 96 : 1.0 / 96;
    for (std::string_view l : {"9", "$INSUNITS", "70", mm ? "4" : "1", "9", "$MEASUREMENT", "70", mm ? "1" : "0"})
      line(out, l);
  }
  for (std::string_view l : {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) line(out, l);
  auto coordinate = [&](std::string_view code, double v) {
    line(out, code);
    append_fixed(out, v, 4);
    out += '\n';
  };
  for_each_written(doc, [&](const model::Object& o) {
    for (curve::Polyline& poly : curve::flatten_polylines(object_paths::world_path(o), kDxfFlatten)) {
      std::vector<curve::Point>& pts = poly.points;
      if (pts.size() < 2) continue;
      if (poly.closed) {
        if (pts.back() == pts.front()) pts.pop_back();
        if (pts.size() < 2) continue;
      }
      for (std::string_view l : {"0", "POLYLINE", "8", "0", "66", "1"}) line(out, l);
      for (std::string_view code : {"10", "20", "30"}) coordinate(code, 0);
      line(out, "70");
      line(out, poly.closed ? "1" : "0");
      for (const curve::Point& p : pts) {
        for (std::string_view l : {"0", "VERTEX", "8", "0"}) line(out, l);
        coordinate("10", p.x * scale);
        coordinate("20", (doc.height - p.y) * scale);
        coordinate("30", 0);
      }
      for (std::string_view l : {"0", "SEQEND", "8", "0"}) line(out, l);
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
// POLYLINE flags: a 3-D polyline, a 3-D polygon mesh, a polyface mesh.
constexpr std::int64_t k3dPolyline = 8, k3dMesh = 16, kPolyface = 64;
// What one edge of a polyface mesh costs in the set of edges drawn.
constexpr std::size_t kEdgeBytes = 64;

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

// The extrusion direction of an entity (210, 220, 230), +Z by default.
DxfVector normal_of(Entity e) {
  return dxf_normal({value(e, 210).value_or(0.0), value(e, 220).value_or(0.0), value(e, 230).value_or(1.0)});
}

// A 2-D entity lies in the plane of its extrusion direction, at the given
// elevation: seen from above.
void to_plan(DxfShape& s, Entity e, double elevation) {
  const DxfPlace plane = dxf_plane(normal_of(e), elevation);
  if (plane.identity()) return;
  for (auto& p : s.points) p = plane(p);
  for (auto& pair : s.controls)
    for (auto& p : pair) p = plane(p);
}

// LWPOLYLINE: each 10 gives x, a following 20 adds the point, and a 42 after
// it is the bulge of the segment that starts there.
std::optional<DxfShape> point_list(Entity e) {
  bool closed = false;
  if (auto flags = value(e, 70)) closed = closed_flag(*flags);
  std::vector<DxfVertex> vertices;
  std::optional<double> x;
  for (const DxfPair& p : e.subspan(1)) {
    if (p.code == 10) {
      x = number(p.value);
      if (!x) return std::nullopt;
    } else if (p.code == 20 && x) {
      auto y = number(p.value);
      if (!y) return std::nullopt;
      vertices.push_back({*x, *y, 0});
      x.reset();
    } else if (p.code == 42 && !vertices.empty()) {
      vertices.back().bulge = number(p.value).value_or(0.0);
    }
  }
  if (vertices.size() < 2) return std::nullopt;
  DxfShape shape = dxf_polyline(std::move(vertices), closed, "LWPOLYLINE");
  to_plan(shape, e, value(e, 38).value_or(0.0));
  return shape;
}

// SPLINE: degree (71), knots (40), weights (41), control points (10, 20) and
// fit points (11, 21), each list in file order.
std::optional<DxfShape> spline_entity(Entity e) {
  DxfSpline sp;
  if (auto flags = value(e, 70)) sp.closed = closed_flag(*flags);
  if (auto degree = value(e, 71)) sp.degree = *degree >= 0 && *degree <= 64 ? static_cast<int>(*degree) : 0;
  // The start and end tangents of a spline through its fit points.
  if (auto tx = value(e, 12), ty = value(e, 22); tx && ty) sp.start_tangent = std::pair{*tx, *ty};
  if (auto tx = value(e, 13), ty = value(e, 23); tx && ty) sp.end_tangent = std::pair{*tx, *ty};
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
  to_plan(shape, e, value(e, 30).value_or(0.0));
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
  double sweep = a1 - a0;
  double steps = std::round(sweep / (2 * kPi) * kRoundSteps * 1e9) / 1e9;
  if (steps > kMaxArcSteps) {
    budget.partial = true;
    // The turns past the cap retrace the circle: the arc keeps the whole
    // turns the cap holds and ends where the file's sweep ends, its points
    // a step apart along the circle (spread over the whole sweep, they
    // would fall at random round it).
    if (std::isfinite(sweep)) {
      sweep = 2 * kPi * (kMaxArcSteps / kRoundSteps - 1) + std::fmod(sweep, 2 * kPi);
      steps = sweep / (2 * kPi) * kRoundSteps;
    }
  }
  const int n = std::isnan(steps) ? 2 : std::max(static_cast<int>(std::min(std::ceil(steps), kMaxArcSteps)), 2);
  DxfShape shape{{}, {}, false, "ARC"};
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    shape.points.emplace_back(*cx + *r * std::cos(a), *cy + *r * std::sin(a));
  }
  to_plan(shape, e, value(e, 30).value_or(0.0));
  return shape;
}

// The centre and axis are in drawing coordinates; the minor axis turns from
// the major one about the extrusion direction, so an ellipse seen from
// below runs the other way round.
std::optional<DxfShape> ellipse_shape(Entity e) {
  auto cx = value(e, 10), cy = value(e, 20), mx = value(e, 11), my = value(e, 21), ratio = value(e, 40);
  if (!cx || !cy || !mx || !my || !ratio) return std::nullopt;
  const double t0 = value(e, 41).value_or(0.0);
  double t1 = value(e, 42).value_or(2 * kPi);
  // Like an arc's angles, the parameters run counter-clockwise through zero.
  if (t0 > t1) t1 += 2 * kPi;
  const DxfVector major{*mx, *my, value(e, 31).value_or(0.0)};
  if (std::hypot(major.x, major.y, major.z) == 0) return std::nullopt;
  DxfShape shape{{}, {}, std::fabs(t1 - t0) >= 2 * kPi - 1e-6, "ELLIPSE"};
  shape.points = dxf_ellipse_points({*cx, *cy, value(e, 30).value_or(0.0)}, major, *ratio, normal_of(e), t0, t1,
                                    kRoundSteps);
  return shape;
}

using Place = DxfPlace;

void place(DxfShape& s, const Place& m) {
  if (m.identity()) return;
  for (auto& p : s.points) p = m(p);
  for (auto& pair : s.controls)
    for (auto& p : pair) p = m(p);
}

bool finite(const DxfShape& s) {
  auto ok = [](const std::pair<double, double>& p) { return std::isfinite(p.first) && std::isfinite(p.second); };
  for (const auto& p : s.points)
    if (!ok(p)) return false;
  for (const auto& pair : s.controls)
    for (const auto& p : pair)
      if (!ok(p)) return false;
  return true;
}

struct Block {
  std::size_t first = 0, end = 0;  // entity indices of its content
  std::pair<double, double> base;
};

// An entity's type, told once: a block's entities are drawn once per
// reference, and their type names are not compared again each time.
enum class Kind : std::uint8_t { Other, Line, LwPolyline, Spline, Circle, Arc, Ellipse, Polyline, Vertex, Insert };

Kind kind_of(std::string_view type) {
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"LINE", Kind::Line},     {"LWPOLYLINE", Kind::LwPolyline}, {"SPLINE", Kind::Spline},
      {"CIRCLE", Kind::Circle}, {"ARC", Kind::Arc},               {"ELLIPSE", Kind::Ellipse},
      {"POLYLINE", Kind::Polyline}, {"VERTEX", Kind::Vertex},     {"INSERT", Kind::Insert}};
  for (const auto& [name, kind] : kKinds)
    if (type == name) return kind;
  return Kind::Other;
}

// What an INSERT says, read from its pairs the first time it is drawn.
struct InsertRead {
  const Block* block = nullptr;  // none: a block the file lacks, or an empty one
  double x = 0, y = 0, sx = 1, sy = 1, cs = 1, sn = 0, cols = 1, rows = 1, dx = 0, dy = 0;
  Place plane;  // its extrusion's plane, before the placement of the block holding it
};

class ShapeReader {
 public:
  ShapeReader(const std::vector<DxfPair>& pairs, ImportBudget& budget) : budget_(budget) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].code != 0) continue;
      std::size_t end = i + 1;
      while (end < pairs.size() && pairs[end].code != 0) ++end;
      if (!budget_.take(sizeof(Entity) + sizeof(Kind) + 1)) break;
      entities_.push_back(Entity(pairs).subspan(i, end - i));
      kinds_.push_back(kind_of(entities_.back().front().value));
      paper_.push_back(value(entities_.back(), 67).value_or(0.0) == 1);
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
      const Kind type = kinds_[i];
      // Only model space is drawn: what the file's paper space lays out
      // beside it (title blocks, viewports) is left out.
      const bool paper = depth == 0 && paper_[i];
      std::vector<DxfShape> shapes;
      std::optional<DxfShape> shape;
      if (type == Kind::Polyline) {
        std::size_t last = i;
        while (last + 1 < end && kinds_[last + 1] == Kind::Vertex) ++last;
        // Its vertices are work too, each time the polyline is placed.
        if (!budget_.step(last - i)) return;
        if (!paper) shapes = polyline(e, i + 1, last + 1);
        i = last;
      } else if (paper) {
        continue;
      } else if (type == Kind::Line) {
        shape = line_shape(e);
      } else if (type == Kind::LwPolyline) {
        shape = point_list(e);
      } else if (type == Kind::Spline) {
        shape = spline_entity(e);
      } else if (type == Kind::Circle) {
        shape = circle_shape(e);
      } else if (type == Kind::Arc) {
        shape = arc_shape(e, budget_);
      } else if (type == Kind::Ellipse) {
        shape = ellipse_shape(e);
      } else if (type == Kind::Insert) {
        insert(i, m, depth);
      }
      if (shape) shapes.push_back(std::move(*shape));
      for (DxfShape& s : shapes) {
        // Each shape becomes an object of the document, in a layer of its
        // own: counted at what it will cost there, so the budget bounds the
        // document too.
        place(s, m);
        // A placement past the range of numbers (an array spaced 1e308
        // apart) lands nowhere that can be drawn: it is left out.
        if (!finite(s)) continue;
        if (!budget_.paint(s.points.size(), true)) break;
        out_.push_back(std::move(s));
      }
    }
  }

  // POLYLINE and its VERTEX entities [first, end): a 2-D polyline (arcs
  // where vertices bulge, in the plane of its extrusion), a 3-D one, or a
  // polyface mesh drawn as its edges.
  std::vector<DxfShape> polyline(Entity e, std::size_t first, std::size_t end) {
    const double flags = value(e, 70).value_or(0.0);
    const std::int64_t bits = std::fabs(flags) < 9.0e18 ? static_cast<std::int64_t>(flags) : 0;
    if (bits & kPolyface) return polyface(first, end);
    std::vector<DxfVertex> vertices;
    for (std::size_t k = first; k < end; ++k) {
      const Entity v = entities_[k];
      auto x = value(v, 10), y = value(v, 20);
      if (x && y) vertices.push_back({*x, *y, value(v, 42).value_or(0.0)});
    }
    if (vertices.size() < 2) return {};
    const bool flat = (bits & (k3dPolyline | k3dMesh)) == 0;
    if (!flat)
      for (auto& v : vertices) v.bulge = 0;
    DxfShape shape = dxf_polyline(std::move(vertices), closed_flag(flags), "POLYLINE");
    if (flat) to_plan(shape, e, value(e, 30).value_or(0.0));
    std::vector<DxfShape> out;
    out.push_back(std::move(shape));
    return out;
  }

  // A polyface mesh: vertex records (flags 64 and 128) and face records
  // (128 alone) naming up to four vertices from 1, an edge hidden when the
  // number that starts it is negative. Each visible edge is drawn once, a
  // face whose edges are all new as a closed shape, the rest as runs.
  std::vector<DxfShape> polyface(std::size_t first, std::size_t end) {
    std::vector<std::pair<double, double>> points;
    std::vector<std::array<std::int64_t, 4>> faces;
    for (std::size_t k = first; k < end; ++k) {
      const Entity v = entities_[k];
      const double f = value(v, 70).value_or(0.0);
      const std::int64_t bits = std::fabs(f) < 9.0e18 ? static_cast<std::int64_t>(f) : 0;
      if ((bits & 128) == 0) continue;
      if (bits & 64) {
        auto x = value(v, 10), y = value(v, 20);
        points.emplace_back(x.value_or(0.0), y.value_or(0.0));
        continue;
      }
      std::array<std::int64_t, 4> face{};
      for (int c = 0; c < 4; ++c) {
        const double n = value(v, 71 + c).value_or(0.0);
        face[static_cast<std::size_t>(c)] = std::fabs(n) < 9.0e18 ? static_cast<std::int64_t>(n) : 0;
      }
      faces.push_back(face);
    }
    std::vector<DxfShape> out;
    // The edges drawn so far, held while the faces are read.
    const std::size_t held = points.size() * sizeof(points[0]) + faces.size() * (sizeof(faces[0]) + 4 * kEdgeBytes);
    if (!budget_.take(held)) return out;
    std::set<std::pair<std::int64_t, std::int64_t>> drawn;
    for (const auto& face : faces) {
      std::vector<std::int64_t> corners;  // signed, as given
      for (std::int64_t n : face)
        if (n != 0 && static_cast<std::uint64_t>(n < 0 ? -n : n) <= points.size()) corners.push_back(n);
      if (corners.size() < 2) continue;
      const std::size_t count = corners.size() == 2 ? 1 : corners.size();
      std::vector<bool> edge(count);
      for (std::size_t c = 0; c < count; ++c) {
        const std::int64_t a = std::abs(corners[c]), b = std::abs(corners[(c + 1) % corners.size()]);
        edge[c] = corners[c] > 0 && a != b && drawn.insert({std::min(a, b), std::max(a, b)}).second;
      }
      auto at = [&](std::size_t c) { return points[static_cast<std::size_t>(std::abs(corners[c % corners.size()])) - 1]; };
      if (count > 2 && std::all_of(edge.begin(), edge.end(), [](bool b) { return b; })) {
        DxfShape s{{}, {}, true, "POLYLINE"};
        for (std::size_t c = 0; c < corners.size(); ++c) s.points.push_back(at(c));
        out.push_back(std::move(s));
        continue;
      }
      // Runs of visible edges, from the edge after a hidden one so that no
      // run is split where the face's list of corners starts again.
      std::size_t start = 0;
      while (start < count && edge[start]) ++start;
      bool running = false;
      for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t c = (start + step) % count;
        if (!edge[c]) {
          running = false;
          continue;
        }
        if (!running) out.push_back(DxfShape{{at(c)}, {}, false, "POLYLINE"});
        out.back().points.push_back(at(c + 1));
        running = true;
      }
    }
    budget_.give(held);
    return out;
  }

  // A block reference: the block's content moved from its base point to
  // the insertion point, scaled and turned in the plane of its extrusion;
  // MINSERT's rows and columns.
  const InsertRead& read_insert(std::size_t i) {
    if (const auto f = inserts_.find(i); f != inserts_.end()) return f->second;
    InsertRead r;
    if (!budget_.take(sizeof(InsertRead) + 4 * sizeof(void*))) return inserts_[i];
    const Entity e = entities_[i];
    if (const auto name = text(e, 2))
      if (const auto found = blocks_.find(std::string(*name)); found != blocks_.end())
        // An empty block draws nothing, however often it is placed.
        if (found->second.first < found->second.end) r.block = &found->second;
    if (r.block) {
      r.x = value(e, 10).value_or(0.0), r.y = value(e, 20).value_or(0.0);
      r.sx = value(e, 41).value_or(1.0), r.sy = value(e, 42).value_or(1.0);
      const double turn = value(e, 50).value_or(0.0) * kPi / 180;
      r.cols = std::clamp(value(e, 70).value_or(1.0), 1.0, 1e6), r.rows = std::clamp(value(e, 71).value_or(1.0), 1.0, 1e6);
      r.dx = value(e, 44).value_or(0.0), r.dy = value(e, 45).value_or(0.0);
      r.cs = std::cos(turn), r.sn = std::sin(turn);
      r.plane = dxf_plane(normal_of(e), value(e, 30).value_or(0.0));
    }
    return inserts_[i] = r;
  }

  void insert(std::size_t i, const Place& m, int depth) {
    const InsertRead& in = read_insert(i);
    if (!in.block) return;
    const Block& b = *in.block;
    if (depth >= kMaxInsertDepth) {
      budget_.partial = true;
      return;
    }
    const double x = in.x, y = in.y, sx = in.sx, sy = in.sy, cs = in.cs, sn = in.sn, dx = in.dx, dy = in.dy;
    const Place plane = in.plane.then(m);
    for (int r = 0; r < static_cast<int>(in.rows); ++r)
      for (int c = 0; c < static_cast<int>(in.cols); ++c) {
        // Each placement is work of its own, whatever the block draws.
        if (!budget_.step()) return;
        const double ox = c * dx, oy = r * dy;
        // p' = insertion + R · (S · (p − base) + offset)
        const Place local{cs * sx,
                          sn * sx,
                          -sn * sy,
                          cs * sy,
                          x + cs * (ox - sx * b.base.first) - sn * (oy - sy * b.base.second),
                          y + sn * (ox - sx * b.base.first) + cs * (oy - sy * b.base.second)};
        draw(b.first, b.end, local.then(plane), depth + 1);
        if (budget_.spent) return;
      }
  }

  std::vector<Entity> entities_;
  std::vector<Kind> kinds_;   // by entity
  std::vector<bool> paper_;   // by entity: in paper space (67 is 1)
  std::unordered_map<std::size_t, InsertRead> inserts_;  // by entity, once drawn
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
    // A straight segment among curved ones has its ends as its controls:
    // its anchors stay corners.
    const std::size_t next = (i + 1) % shape.points.size();
    if (shape.controls[i][0] == shape.points[i] && shape.controls[i][1] == shape.points[next]) continue;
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
  if (!box || !std::isfinite(box->x0)) {
    // What the reader's limits left out may be all the file draws: an
    // empty drawing then, and the note that the import is partial.
    if (!budget.partial) return kv::fail("No supported DXF entities found.");
    model::Document empty;
    empty.width = empty.height = 1;
    empty.background = model::kWhite;
    empty.next_id = 1;
    return empty;
  }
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
