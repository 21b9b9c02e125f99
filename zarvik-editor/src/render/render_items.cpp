#include "zarvik-editor/render/render_items.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "render/render_cache.h"
#include "zarvik-core/geom/extrude.h"
#include "zarvik-editor/render/extrude_faces.h"
#include "zarvik-core/hatch/hatch.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/render/scene.h"
#include "zarvik-editor/render/shadow.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-core/base/siphash.h"

namespace render_items {
namespace {

constexpr double kMinScaleRoot = 1e-9;

void num(std::string& out, double v) {
  // JSON has no NaN or infinities; the page reads null as "not a number".
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  svgpath::append_number(out, v);
}

void small_int(std::string& out, unsigned v) {
  char buf[8];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void append_rgba(std::string& out, const model::Color& c) {
  out += "rgba(";
  small_int(out, c.r);
  out += ", ";
  small_int(out, c.g);
  out += ", ";
  small_int(out, c.b);
  out += ", ";
  svgpath::append_number(out, c.a / 255.0);
  out += ')';
}

void quoted_rgba(std::string& out, const model::Color& c) {
  out += '"';
  append_rgba(out, c);
  out += '"';
}

// Path data needs no escaping: digits, letters, spaces, commas, signs, dots.
void quoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

const char* cap_name(model::StrokeCap c) {
  switch (c) {
    case model::StrokeCap::Round: return "round";
    case model::StrokeCap::Square: return "square";
    default: return "butt";
  }
}
const char* join_name(model::StrokeJoin j) {
  switch (j) {
    case model::StrokeJoin::Round: return "round";
    case model::StrokeJoin::Bevel: return "bevel";
    default: return "miter";
  }
}
const char* align_name(model::StrokeAlign a) {
  switch (a) {
    case model::StrokeAlign::Inside: return "inside";
    case model::StrokeAlign::Outside: return "outside";
    default: return "center";
  }
}

bool has_segment(const model::VectorPath& p) {
  for (const auto& sub : p.subpaths)
    if (sub.anchors.size() >= 2) return true;
  return false;
}

bool finite(const curve::Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

void write_transform(std::string& out, const curve::Affine& m) {
  out += ",\"transform\":[";
  const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (std::size_t i = 0; i < 6; ++i) {
    if (i) out += ',';
    num(out, v[i]);
  }
  out += ']';
}

void write_stroke(std::string& out, const model::Stroke& s) {
  out += ",\"stroke\":{\"color\":";
  quoted_rgba(out, s.color);
  out += ",\"width\":";
  num(out, s.width);
  out += ",\"cap\":\"";
  out += cap_name(s.cap);
  out += "\",\"join\":\"";
  out += join_name(s.join);
  out += '"';
  auto dash = object_paths::dash_lengths(s);
  if (!dash.empty()) {
    out += ",\"dash\":[";
    for (std::size_t i = 0; i < dash.size(); ++i) {
      if (i) out += ',';
      num(out, dash[i]);
    }
    out += ']';
  }
  out += ",\"align\":\"";
  out += align_name(s.align);
  out += "\"}";
}

// The line fill comes from the geometry cache in artboard space; the item
// draws it in the object's frame, at a width that stays the same on the
// artboard.
void write_hatch(std::string& out, const model::Object& o) {
  if (!o.hatch || !hatch::hatch_usable(*o.hatch)) return;
  hatch::SharedHatch lines = hatch::hatch_cached(o);
  if (!lines || lines->empty()) return;
  const curve::Affine to_world = object_paths::world_transform(o);
  const curve::Affine to_object = curve::inverse(to_world);
  if (!finite(to_object)) return;
  model::VectorPath local{*lines};
  path::apply_affine(local, to_object);
  const std::string d = path::to_svg_data(local);
  if (d.empty()) return;
  const double root = std::sqrt(std::fabs(to_world.determinant()));
  out += ",\"hatch\":{\"d\":";
  quoted(out, d);
  out += ",\"color\":";
  quoted_rgba(out, o.hatch->color);
  out += ",\"width\":";
  num(out, root > kMinScaleRoot ? o.hatch->width / root : o.hatch->width);
  out += '}';
}

// Filled pieces: {"d", "fill"} each, the field left out when none is drawn.
void write_pieces(std::string& out, const char* field, const std::vector<model::VectorPath>& paths,
                  const std::vector<model::Color>& colors, const curve::Affine* remap) {
  const std::size_t field_at = out.size();
  out += ",\"";
  out += field;
  out += "\":[";
  const std::size_t list_at = out.size();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::size_t piece_at = out.size();
    if (piece_at != list_at) out += ',';
    out += "{\"d\":\"";
    const std::size_t d_at = out.size();
    if (remap) {
      model::VectorPath p = paths[i];
      path::apply_affine(p, *remap);
      path::append_svg_data(out, p);
    } else {
      path::append_svg_data(out, paths[i]);
    }
    if (out.size() == d_at) {
      out.resize(piece_at);
      continue;
    }
    out += "\",\"fill\":";
    quoted_rgba(out, colors[std::min(i, colors.size() - 1)]);
    out += '}';
  }
  if (out.size() == list_at) {
    out.resize(field_at);
    return;
  }
  out += ']';
}

// Filling closes every open subpath; the text differs from d only when one
// with an anchor is open.
bool has_open_subpath(const model::VectorPath& p) {
  for (const auto& sub : p.subpaths)
    if (!sub.closed && !sub.anchors.empty()) return true;
  return false;
}

}  // namespace

std::string css_rgba(const model::Color& c) {
  std::string out;
  append_rgba(out, c);
  return out;
}

void write_item(std::string& out, const model::Object& o, const ItemView& view) {
  // A stored path is read where it lies; only primitives are converted.
  const model::VectorPath* stored = std::get_if<model::VectorPath>(&o.geometry.value);
  model::VectorPath converted;
  if (!stored) converted = object_paths::geometry_vector_path(o.geometry);
  const model::VectorPath& outline = stored ? *stored : converted;
  const curve::Affine own = object_paths::world_transform(o);

  std::vector<extrude::Face> faces;
  if (view.camera && o.extrude) faces = extrude::extrude_faces(o, *view.camera);
  // Faces carry the projection themselves; everything else is projected
  // through the item's transform.
  const bool projected = view.camera && faces.empty();

  out += "{\"id\":";
  num(out, static_cast<double>(o.id));
  out += ",\"name\":";
  json::append_string(out, o.name);
  write_transform(out, projected ? scene::plane_map(*view.camera, 0) * own : own);
  const bool fills = o.style.fill && !o.image && has_segment(outline);
  if (fills) {
    out += ",\"fill\":";
    quoted_rgba(out, o.style.fill->color);
  }
  if (o.style.stroke) write_stroke(out, *o.style.stroke);
  out += ",\"d\":\"";
  const std::size_t d_at = out.size();
  path::append_svg_data(out, outline);
  const std::size_t d_size = out.size() - d_at;
  out += '"';
  const double opacity = std::isfinite(o.opacity) ? std::clamp(o.opacity, 0.0, 1.0) : 1.0;
  out += ",\"opacity\":";
  num(out, opacity * view.layer_opacity);
  if (o.image) {
    out += ",\"image\":{\"key\":";
    quoted(out, image_key(o.image->href));
    out += ",\"width\":";
    num(out, o.image->width);
    out += ",\"height\":";
    num(out, o.image->height);
    out += '}';
  }
  if (auto band = object_paths::profile_outline(o)) {
    const std::string text = path::to_svg_data(*band);
    if (!text.empty()) {
      out += ",\"stroke_band\":";
      quoted(out, text);
    }
  }
  if (auto aligned = object_paths::aligned_stroke_path(o)) {
    // Only closed subpaths have an inside; open ones are stroked as drawn
    // (the offset sets them aside, and the painter strokes stroke_d alone).
    for (const auto& sub : outline.subpaths)
      if (!sub.closed && !sub.anchors.empty()) aligned->subpaths.push_back(sub);
    out += ",\"stroke_d\":";
    quoted(out, path::to_svg_data(*aligned));
  }
  if (!faces.empty()) {
    std::vector<model::VectorPath> paths;
    std::vector<model::Color> colors;
    paths.reserve(faces.size());
    colors.reserve(faces.size());
    for (auto& f : faces) {
      paths.push_back(std::move(f.path));
      colors.push_back(f.color);
    }
    write_pieces(out, "faces", paths, colors, nullptr);
  }
  if (view.with_shadow && o.shadow) {
    const auto pieces = shadow::shadow_pieces(o);
    if (!pieces.empty()) {
      // Beside faces the shadow lies on the projected artboard plane, mapped
      // back into the object's own frame.
      std::optional<curve::Affine> remap;
      if (!faces.empty()) remap = curve::inverse(own) * scene::plane_map(*view.camera, 0) * own;
      write_pieces(out, "shadow", pieces, {o.shadow->color}, remap ? &*remap : nullptr);
    }
  }
  write_hatch(out, o);
  if (fills && has_open_subpath(outline)) {
    auto closed = outline;
    for (auto& sub : closed.subpaths) sub.closed = true;
    auto fill_d = path::to_svg_data(closed);
    if (fill_d != std::string_view(out).substr(d_at, d_size)) {
      out += ",\"fill_d\":";
      quoted(out, fill_d);
    }
  }
  out += '}';
}

namespace {

struct PaintEntry {
  const model::Object* object;
  double layer_opacity;
  double key;
};

// The visible objects in painting order with their layers' opacity; in the
// 3-D view with a tilt or turn, by depth, with the camera set.
std::vector<PaintEntry> painted_entries(const editor::Editor& ed, std::optional<scene::Camera>& camera) {
  std::vector<PaintEntry> entries;
  for (const auto& layer : ed.document().layers) {
    if (!layer.visible) continue;
    for (const auto& o : layer.objects)
      if (o.visible) entries.push_back({&o, layer.opacity, 0.0});
  }
  const model::ViewSettings& v = ed.view();
  if (v.show_3d && !scene::is_front_view(v.cam_tilt, v.cam_turn)) {
    camera = scene::make_camera(v.cam_tilt, v.cam_turn, ed.camera_pivot());
    for (auto& e : entries) e.key = depth_key(*e.object, *camera);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PaintEntry& a, const PaintEntry& b) { return a.key < b.key; });
  }
  return entries;
}

void write_moved_frame(std::string& text, const model::Object& moved) {
  write_transform(text, object_paths::world_transform(moved));
}

// Appends the entry's item text: the kept one where the cache has it, else
// written (and kept).
void append_entry(std::string& out, const PaintEntry& e, ItemCache* cache, const scene::Camera* camera) {
  const model::Object& o = *e.object;
  if (cache && cache->append_kept(out, o, e.layer_opacity, write_moved_frame)) return;
  const std::size_t at = out.size();
  write_item(out, o, {e.layer_opacity, true, camera});
  if (cache) cache->store(o, e.layer_opacity, std::string_view(out).substr(at));
}

// Kept texts are stamped by the cache; a text written afresh each time is
// stamped by its digest, in a range of its own.
std::uint64_t digest_stamp(std::string_view text) {
  siphash::Hasher h;
  h.write(text);
  return h.finish() | (std::uint64_t{1} << 63);
}

void append_ids(std::string& out, const std::vector<std::uint64_t>& ids) {
  out += '[';
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    num(out, static_cast<double>(ids[i]));
  }
  out += ']';
}

}  // namespace

std::string render_items_json(const editor::Editor& ed) {
  std::optional<scene::Camera> camera;
  const auto entries = painted_entries(ed, camera);
  // The flat list reuses unchanged objects' texts; the 3-D view depends on
  // the camera and the pivot as well and is written afresh.
  ItemCache* cache = camera ? nullptr : &item_cache(&ed);
  std::string out;
  out.reserve(entries.size() * 512 + 2);
  out += '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ',';
    append_entry(out, entries[i], cache, camera ? &*camera : nullptr);
  }
  out += ']';
  if (cache) cache->sweep();
  return out;
}

namespace {

// The answer when the editor names the objects changed since the last one
// and the flat view stays: only those objects' items are looked at. None
// when anything else may have changed (an object shown or hidden, the
// stack, a layer, the view, an id painted twice).
std::optional<std::string> changed_items_delta(const editor::Editor& ed, DeliveredItems& delivered) {
  const model::ViewSettings& v = ed.view();
  if (!delivered.change_stamp || (v.show_3d && !scene::is_front_view(v.cam_tilt, v.cam_turn))) return std::nullopt;
  if (delivered.order.size() != delivered.stamps.size()) return std::nullopt;
  const auto changed = ed.changed_since(*delivered.change_stamp);
  if (!changed) return std::nullopt;
  ItemCache& cache = item_cache(&ed);
  std::string out = R"([{"order":null,"removed":[]})";
  std::string text;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> stamps;
  for (const std::uint64_t id : *changed) {
    const model::Object* o = ed.find(id);
    const model::Layer* layer = o ? ed.layer_of(id) : nullptr;
    const bool painted = o && layer && layer->visible && o->visible;
    const auto known = delivered.stamps.find(id);
    if (painted != (known != delivered.stamps.end())) return std::nullopt;
    if (!painted) continue;
    text.clear();
    append_entry(text, {o, layer->opacity, 0.0}, &cache, nullptr);
    const auto kept = cache.stamp_of(id);
    const std::uint64_t stamp = kept ? *kept : digest_stamp(text);
    stamps.emplace_back(id, stamp);
    if (known->second == stamp) continue;
    out += ',';
    out += text;
  }
  out += ']';
  for (const auto& [id, stamp] : stamps) delivered.stamps[id] = stamp;
  delivered.change_stamp = ed.change_stamp();
  return out;
}

}  // namespace

std::string render_items_delta_json(const editor::Editor& ed, DeliveredItems& delivered) {
  delivered.parted.reset();
  if (auto answer = changed_items_delta(ed, delivered)) return std::move(*answer);
  std::optional<scene::Camera> camera;
  const auto entries = painted_entries(ed, camera);
  ItemCache* cache = camera ? nullptr : &item_cache(&ed);
  std::unordered_map<std::uint64_t, std::uint64_t> stamps;
  stamps.reserve(entries.size());
  std::vector<std::uint64_t> order;
  order.reserve(entries.size());
  std::string changed;
  std::string text;
  for (const auto& e : entries) {
    const std::uint64_t id = e.object->id;
    order.push_back(id);
    const auto known = delivered.stamps.find(id);
    const bool was_handed = known != delivered.stamps.end();
    // An unchanged kept text the reader holds is not even copied.
    if (cache) {
      if (auto kept = cache->kept_stamp(*e.object, e.layer_opacity); kept && was_handed && known->second == *kept) {
        stamps.emplace(id, *kept);
        continue;
      }
    }
    text.clear();
    append_entry(text, e, cache, camera ? &*camera : nullptr);
    const auto kept = cache ? cache->stamp_of(id) : std::nullopt;
    const std::uint64_t stamp = kept ? *kept : digest_stamp(text);
    stamps.emplace(id, stamp);
    if (was_handed && known->second == stamp) continue;
    changed += ',';
    changed += text;
  }
  if (cache) cache->sweep();

  std::vector<std::uint64_t> removed;
  for (const auto& [id, stamp] : delivered.stamps)
    if (!stamps.count(id)) removed.push_back(id);
  std::sort(removed.begin(), removed.end());

  std::string out = "[{\"order\":";
  if (order == delivered.order) out += "null";
  else append_ids(out, order);
  out += ",\"removed\":";
  append_ids(out, removed);
  out += '}';
  out += changed;
  out += ']';
  delivered.stamps = std::move(stamps);
  delivered.order = std::move(order);
  delivered.change_stamp = camera ? std::nullopt : std::optional<std::uint64_t>(ed.change_stamp());
  return out;
}

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether a list begun in parts still describes the document: nothing of
// it changed, nor the view fields the painting order and projection read.
bool parts_still_hold(const editor::Editor& ed, const PartedItems& p) {
  const model::ViewSettings& v = ed.view();
  if (p.change_stamp != ed.change_stamp() || p.show_3d != v.show_3d) return false;
  if (!same_bits(p.cam_tilt, v.cam_tilt) || !same_bits(p.cam_turn, v.cam_turn)) return false;
  if (p.cam_pivot.has_value() != v.cam_pivot.has_value()) return false;
  return !p.cam_pivot || (same_bits((*p.cam_pivot)[0], (*v.cam_pivot)[0]) && same_bits((*p.cam_pivot)[1], (*v.cam_pivot)[1]));
}

// Begins a list in parts: what to paint, and the ids the reader holds that
// are no longer painted (dropped from what it was handed at once).
std::vector<std::uint64_t> begin_parts(const editor::Editor& ed, DeliveredItems& delivered) {
  PartedItems p;
  std::optional<scene::Camera> camera;
  const auto entries = painted_entries(ed, camera);
  p.entries.reserve(entries.size());
  for (const auto& e : entries) p.entries.push_back({e.object, e.layer_opacity});
  p.camera = camera;
  p.change_stamp = ed.change_stamp();
  const model::ViewSettings& v = ed.view();
  p.show_3d = v.show_3d;
  p.cam_tilt = v.cam_tilt;
  p.cam_turn = v.cam_turn;
  p.cam_pivot = v.cam_pivot;
  std::vector<std::uint64_t> removed;
  if (!delivered.stamps.empty()) {
    std::unordered_set<std::uint64_t> painted;
    painted.reserve(entries.size());
    for (const auto& e : entries) painted.insert(e.object->id);
    for (const auto& [id, stamp] : delivered.stamps)
      if (!painted.count(id)) removed.push_back(id);
    std::sort(removed.begin(), removed.end());
    for (const auto id : removed) delivered.stamps.erase(id);
  }
  // Every painted item gets its stamp as the parts go: room for them all
  // now, rather than the table grown again and again on the way.
  delivered.stamps.reserve(entries.size());
  // Until the list is complete the reader's order and stamps disagree:
  // only a whole look may answer the next list.
  delivered.change_stamp.reset();
  delivered.parted = std::move(p);
  return removed;
}

// Item text a part writes before it ends early (one item always fits).
constexpr std::size_t kPartBytes = std::size_t{1} << 20;

}  // namespace

std::string render_items_delta_part_json(const editor::Editor& ed, DeliveredItems& delivered, std::size_t most) {
  std::vector<std::uint64_t> removed;
  if (!delivered.parted || !parts_still_hold(ed, *delivered.parted)) removed = begin_parts(ed, delivered);
  PartedItems& p = *delivered.parted;
  const scene::Camera* camera = p.camera ? &*p.camera : nullptr;
  ItemCache* cache = camera ? nullptr : &item_cache(&ed);
  std::string changed;
  std::string text;
  const std::size_t end = p.next + std::min(p.entries.size() - p.next, std::max<std::size_t>(most, 1));
  // Room for plain items at once (about 200 bytes each), rather than the
  // part's text grown and moved as it comes.
  changed.reserve(std::min<std::size_t>((end - p.next) * 256, kPartBytes));
  while (p.next < end && changed.size() < kPartBytes) {
    const auto& e = p.entries[p.next++];
    const std::uint64_t id = e.object->id;
    const auto known = delivered.stamps.find(id);
    const bool was_handed = known != delivered.stamps.end();
    if (cache) {
      if (auto kept = cache->kept_stamp(*e.object, e.layer_opacity); kept && was_handed && known->second == *kept) continue;
    }
    text.clear();
    append_entry(text, {e.object, e.layer_opacity, 0.0}, cache, camera);
    const auto kept = cache ? cache->stamp_of(id) : std::nullopt;
    const std::uint64_t stamp = kept ? *kept : digest_stamp(text);
    if (was_handed && known->second == stamp) continue;
    delivered.stamps[id] = stamp;
    changed += ',';
    changed += text;
  }
  const bool done = p.next == p.entries.size();
  std::string out = "[{\"order\":";
  if (done) {
    std::vector<std::uint64_t> order;
    order.reserve(p.entries.size());
    for (const auto& e : p.entries) order.push_back(e.object->id);
    if (order == delivered.order) out += "null";
    else append_ids(out, order);
    delivered.order = std::move(order);
    delivered.change_stamp = camera ? std::nullopt : std::optional<std::uint64_t>(p.change_stamp);
    delivered.parted.reset();
    if (cache) cache->sweep();
  } else {
    out += "null";
  }
  out += ",\"removed\":";
  append_ids(out, removed);
  out += done ? ",\"done\":true}" : ",\"done\":false}";
  out.reserve(out.size() + changed.size() + 1);
  out += changed;
  out += ']';
  return out;
}

std::optional<std::string> object_render_item_json(const editor::Editor& ed, std::uint64_t id) {
  const auto* o = ed.find(id);
  if (!o) return std::nullopt;
  std::string out;
  write_item(out, *o, {});
  return out;
}

std::optional<std::string> image_href(const editor::Editor& ed, std::string_view key) {
  for (const auto& layer : ed.document().layers)
    for (const auto& o : layer.objects)
      if (o.image && image_key(o.image->href) == key) return o.image->href;
  return std::nullopt;
}

double depth_key(const model::Object& o, const scene::Camera& camera) {
  const auto box = curve::bounding_box(object_paths::world_path(o));
  const curve::Point centre =
      box ? curve::Point{(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2} : curve::Point{o.transform[4], o.transform[5]};
  const double depth = o.extrude ? o.extrude->depth : 0.0;
  const double h = std::isfinite(depth) ? depth / 2 : 0.0;
  return scene::depth(camera, centre, h);
}

}  // namespace render_items
