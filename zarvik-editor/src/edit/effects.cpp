// Shadow, line fill, extrusion and cutter settings, and their bakes.
#include <cmath>
#include <numbers>

#include "document_ops.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/hatch/hatch.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/render/extrude_faces.h"
#include "zarvik-editor/render/scene.h"
#include "zarvik-editor/render/shadow.h"

namespace edit {
namespace {

// Degrees in one radian, about 57.3. Divide an angle in degrees by it before std::tan, and
// multiply the result of std::atan by it.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Cast length and skew are measured relative to the box height, so a flatter box has no usable
// handle.
constexpr double kMinCastHeight = 1e-6;
// World transforms with a determinant this near zero are treated as not invertible.
constexpr double kMinDeterminant = 1e-12;

// The outline's box in the object's own frame.
std::optional<curve::Rect> local_box(const model::Object& o) {
  // Takes the bare geometry, without the object's transform. Callers map the result through
  // world_transform themselves.
  auto box = curve::bounding_box(object_paths::geometry_path(o.geometry));
  if (!box || !std::isfinite(box->x0) || !std::isfinite(box->y0) || !std::isfinite(box->x1) || !std::isfinite(box->y1))
    return std::nullopt;
  return box;
}

// The same object's look without its effects, for a baked piece.
model::Object baked_piece(model::Document& doc, const model::Object& from, std::string name,
                          model::VectorPath geometry) {
  // The source's transform and origin are copied, so the geometry passed in must be in the
  // source's own frame. Style is left at its defaults, and the caller sets the one fill or stroke
  // that the piece needs.
  model::Object o;
  o.id = take_id(doc);
  o.name = std::move(name);
  o.transform = from.transform;
  o.geometry = model::Geometry{std::move(geometry)};
  o.origin = from.origin;
  return o;
}

model::VectorPath joined(std::vector<model::VectorPath> pieces) {
  // Only concatenates the subpaths in order; overlapping pieces are not merged into one outline.
  model::VectorPath out;
  for (auto& p : pieces)
    for (auto& s : p.subpaths) out.subpaths.push_back(std::move(s));
  return out;
}

}  // namespace

bool set_object_shadow(model::Document& doc, std::uint64_t id, const model::ShadowMeta& shadow) {
  model::Object* o = find_mut(doc, id);
  if (!o) return false;
  o->shadow = shadow;
  return true;
}

void clear_object_shadow(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->shadow.reset();
}

// Changes only the geometry of the shadow. Colour, expand and round stay as they are, and an
// object without a shadow first gets a default one.
bool set_shadow_kind(model::Document& doc, std::uint64_t id, std::string_view kind) {
  model::Object* o = find_mut(doc, id);
  // The word is checked before a shadow is created, so an unknown kind leaves the object
  // unchanged.
  if (!o || (kind != "drop" && kind != "block" && kind != "cast")) return false;
  if (!o->shadow) o->shadow.emplace();
  auto& value = o->shadow->kind.value;
  const bool was_cast = std::holds_alternative<model::ShadowKind::Cast>(value);
  if (kind == "cast") {
    // Choosing "cast" again keeps the current skew and length. Coming from another kind starts at
    // 30 degrees, full length, not mirrored.
    if (!was_cast) value = model::ShadowKind::Cast{30.0, 1.0, false};
    return true;
  }
  // The offset carries over between drop and block: a drop at (4, 9) becomes a block at (4, 9).
  // From a cast neither test below matches and (6, 6) is used. The values are copied out first
  // because assigning to the variant destroys the alternative they are read from.
  double dx = 6.0, dy = 6.0;
  if (const auto* d = std::get_if<model::ShadowKind::Drop>(&value)) dx = d->dx, dy = d->dy;
  if (const auto* b = std::get_if<model::ShadowKind::Block>(&value)) dx = b->dx, dy = b->dy;
  if (kind == "drop") value = model::ShadowKind::Drop{dx, dy};
  else value = model::ShadowKind::Block{dx, dy};
  return true;
}

// Gives the handle's position after the world transform; set_shadow_from_handle is the reverse
// mapping, and the two formulas must change together.
std::optional<curve::Point> shadow_handle(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  if (!o || !o->shadow) return std::nullopt;
  auto box = local_box(*o);
  if (!box) return std::nullopt;
  double cx = (box->x0 + box->x1) / 2, cy = (box->y0 + box->y1) / 2;
  curve::Point local;
  if (const auto* cast = std::get_if<model::ShadowKind::Cast>(&o->shadow->kind.value)) {
    double h = box->y1 - box->y0;
    if (h <= kMinCastHeight) return std::nullopt;
    // The cast stands on the y1 edge. For a box from y 0 to 100 and length 0.5 the handle is at y
    // 50, or at 150 when mirrored.
    double y = cast->mirror ? box->y1 + h * cast->length : box->y1 - h * cast->length;
    // The sideways shift depends on height and skew but not on length: at 45 degrees the handle
    // lies one box height right of the centre.
    local = {cx + h * std::tan(cast->skew_deg / kDegrees), y};
  } else {
    curve::Point offset = shadow_offset(o->shadow->kind);
    local = {cx + offset.x, cy + offset.y};
  }
  return object_paths::world_transform(*o) * local;
}

bool set_shadow_from_handle(model::Document& doc, std::uint64_t id, double x, double y) {
  model::Object* o = find_mut(doc, id);
  if (!o || !o->shadow || !std::isfinite(x) || !std::isfinite(y)) return false;
  curve::Affine m = object_paths::world_transform(*o);
  // The pointer position has to be taken back into the object's frame, which needs an invertible
  // transform.
  if (std::abs(m.determinant()) <= kMinDeterminant) return false;
  auto box = local_box(*o);
  if (!box) return false;
  curve::Point p = curve::inverse(m) * curve::Point{x, y};
  double cx = (box->x0 + box->x1) / 2, cy = (box->y0 + box->y1) / 2;
  // Kept so the return value can tell a real change from a drag that ends where it began.
  model::ShadowKind before = o->shadow->kind;
  auto& value = o->shadow->kind.value;
  if (auto* cast = std::get_if<model::ShadowKind::Cast>(&value)) {
    double h = box->y1 - box->y0;
    if (h <= kMinCastHeight) return false;
    // Solves the y formula of shadow_handle for length: with a box from 0 to 100, a pointer at y
    // 50 gives 0.5. Past the y1 edge the length turns negative, so y 120 gives -0.2.
    cast->length = cast->mirror ? (p.y - box->y1) / h : (box->y1 - p.y) / h;
    // std::atan keeps the skew within 90 degrees either way, however far the pointer is dragged.
    cast->skew_deg = std::atan((p.x - cx) / h) * kDegrees;
  } else if (auto* drop = std::get_if<model::ShadowKind::Drop>(&value)) {
    drop->dx = p.x - cx, drop->dy = p.y - cy;
  } else if (auto* block = std::get_if<model::ShadowKind::Block>(&value)) {
    block->dx = p.x - cx, block->dy = p.y - cy;
  }
  return !(o->shadow->kind == before);
}

std::optional<std::uint64_t> bake_shadow(model::Document& doc, std::uint64_t id) {
  model::Object* o = find_mut(doc, id);
  if (!o || !o->shadow) return std::nullopt;
  // Computed while the shadow is still set. If nothing comes out, the function leaves here with
  // the shadow kept.
  auto pieces = shadow::shadow_pieces(*o);
  if (pieces.empty()) return std::nullopt;
  model::Object baked = baked_piece(doc, *o, o->name + " shadow", joined(std::move(pieces)));
  baked.style.fill = model::Fill{o->shadow->color};
  // The new object replaces the effect, so the shadow is not drawn twice. This is also the last
  // use of o, which points into the document that add_on_top is about to extend.
  o->shadow.reset();
  return add_on_top(doc, std::move(baked));
}

bool set_object_hatch(model::Document& doc, std::uint64_t id, const model::HatchMeta& hatch) {
  model::Object* o = find_mut(doc, id);
  if (!o) return false;
  o->hatch = hatch;
  return true;
}

void clear_object_hatch(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->hatch.reset();
}

std::uint32_t hatch_line_count(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  // No object, no hatch and unusable settings all count as zero lines.
  if (!o || !o->hatch || !hatch::hatch_usable(*o->hatch)) return 0;
  return kv::saturate_cast<std::uint32_t>(hatch::hatch_cached(*o)->size());
}

std::optional<std::uint64_t> bake_hatch(model::Document& doc, std::uint64_t id) {
  model::Object* o = find_mut(doc, id);
  if (!o || !o->hatch || !hatch::hatch_usable(*o->hatch)) return std::nullopt;
  hatch::SharedHatch lines = hatch::hatch_cached(*o);
  curve::Affine to_world = object_paths::world_transform(*o);
  if (!lines || lines->empty() || std::abs(to_world.determinant()) <= kMinDeterminant) return std::nullopt;
  // The lines are made in artboard space; the object keeps the frame, so the
  // width is divided by the frame's scale to stay the same on the artboard.
  model::VectorPath local{*lines};
  // local is a copy, so moving it into the object's frame leaves the shared cached lines as they
  // were.
  path::apply_affine(local, curve::inverse(to_world));
  // Root of the determinant, the geometric mean of the scales. A frame scaled by 2 and 8 has
  // determinant 16 and root 4, so a width of 2 is stored as 0.5. With a non-finite root the width
  // is stored undivided.
  double root = std::sqrt(std::abs(to_world.determinant()));
  model::Object baked = baked_piece(doc, *o, o->name + " fill", std::move(local));
  model::Stroke stroke = default_stroke(o->hatch->color);
  stroke.width = std::isfinite(root) && root > 1e-9 ? o->hatch->width / root : o->hatch->width;
  baked.style.stroke = stroke;
  o->hatch.reset();
  return add_on_top(doc, std::move(baked));
}

std::string hatch_preview(const model::HatchMeta& meta, double w, double h) {
  // Written as !(w > 0) so that NaN is rejected along with zero and negative sizes; the result is
  // then an empty string.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return {};
  // A throwaway rectangle carries the settings, so no document is needed. The lines come straight
  // from generate_hatch, not through hatch_cached.
  model::Object sample;
  sample.geometry = model::Geometry{model::Primitive{model::primitive::Rect{w, h}}};
  sample.hatch = meta;
  return path::to_svg_data(model::VectorPath{hatch::generate_hatch(sample, meta)});
}

bool set_object_extrude(model::Document& doc, std::uint64_t id, const model::ExtrudeMeta& extrude) {
  model::Object* o = find_mut(doc, id);
  if (!o) return false;
  o->extrude = extrude;
  return true;
}

void clear_object_extrude(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->extrude.reset();
}

std::vector<std::uint64_t> bake_extrude(editor::Editor& ed, std::uint64_t id) {
  model::Document& doc = ed.document_mut();
  const model::Object* o = find_object(doc, id);
  const model::ViewSettings& v = ed.view();
  // A flat view shows no faces.
  if (!o || !o->extrude || !v.show_3d || scene::is_front_view(v.cam_tilt, v.cam_turn)) return {};
  // Faces are computed for the camera as it stands now, so the baked shapes fix the current view.
  auto faces = extrude::extrude_faces(*o, scene::make_camera(v.cam_tilt, v.cam_turn, ed.camera_pivot()));
  // A full copy, because add_on_top in the loop extends the document that o points into, and o
  // might not stay valid after the first face.
  const model::Object source = *o;
  std::vector<std::uint64_t> ids;
  for (auto& f : faces) {
    model::Object face = baked_piece(doc, source, source.name + " face", std::move(f.path));
    face.style.fill = model::Fill{f.color};
    ids.push_back(add_on_top(doc, std::move(face)));
  }
  return ids;
}

// Replaces the whole plot record. A non-finite number means "not set", so passing NaN for speed
// clears an earlier speed rather than keeping it.
void set_object_plot(model::Document& doc, std::uint64_t id, std::string_view role, double force, double speed,
                     double passes, double head) {
  model::Object* o = find_mut(doc, id);
  if (!o) return;
  model::ObjectPlot plot;
  // Any word other than "draw" or "ignore" gives Cut.
  plot.role = role == "draw" ? model::Role::Draw : role == "ignore" ? model::Role::Ignore : model::Role::Cut;
  if (std::isfinite(force)) plot.force = force;
  if (std::isfinite(speed)) plot.speed = speed;
  // Passes and head are cut to whole numbers, so 2.9 becomes 2.
  if (std::isfinite(passes)) plot.passes = kv::saturate_cast<std::uint32_t>(std::trunc(passes));
  if (std::isfinite(head)) plot.head = kv::saturate_cast<std::uint8_t>(std::trunc(head));
  o->plot = plot;
}

void clear_object_plot(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->plot.reset();
}

}  // namespace edit
