/*
 * Converts effect, plot, stroke profile and arrow settings between model values and JSON object
 * text. A reader parses the text, insists on an object, starts from a default-constructed value
 * and overwrites what the record names, so a partial record is valid input. The first fault ends
 * the reader and comes back as an error naming the key. Writers pass a callback to record(), which
 * puts the braces around the members. The word tables serve both directions: a word's position is
 * the enum value or variant index, so their order must follow the model.
 */
#include "zarvik-editor/edit/effect_records.h"

#include "document_ops.h"

#include <array>
#include <cmath>
#include <span>

#include "zarvik-core/base/numeric.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/editor/editor.h"

namespace edit {
namespace {

using json::Value;

// write_shadow indexes this with the active alternative of the kind variant, and read_shadow tests
// for position 2, so "cast" has to stay third.
constexpr std::string_view kShadowKinds[] = {"drop", "block", "cast"};
// Positions are cast straight to and from model::HatchPattern; moving a word would change which
// pattern existing text selects.
constexpr std::string_view kPatterns[] = {"lines", "cross", "triangle", "wave", "voronoi", "concentric", "continuous"};
// Shared by hatch and plot records; the position is the numeric value of model::Role.
constexpr std::string_view kRoles[] = {"cut", "draw", "ignore"};
constexpr std::string_view kVoronoiDraws[] = {"cells", "centres"};

// The fields of one record object; each reader leaves its output alone when
// the key is absent (or a number is null) and names the key on a fault.
struct Fields {
  // A reference, so the parsed Value must outlive this object. Readers keep both as locals, with
  // the Value declared first.
  const Value& record;
  // Goes before the key in messages: with "voronoi." a fault in "gap" starts with "voronoi.gap: ".
  std::string prefix;

  // Works on its own copy of the error and changes only the message, so whatever else the error
  // carries is passed on.
  kv::Error at(std::string_view key, kv::Error e) const {
    e.message = prefix + std::string(key) + ": " + e.message;
    return e;
  }

  // A non-finite number is skipped quietly, like an absent key. Only a value of another JSON type
  // is a fault.
  kv::Status number(std::string_view key, double& out) const {
    const Value* v = record.find(key);
    if (!v || v->is_null()) return {};
    if (!v->is_number()) return at(key, json::invalid_type(json::describe(*v), "a number"));
    double d = v->as_double();
    if (std::isfinite(d)) out = d;
    return {};
  }

  template <class N>
  kv::Status whole(std::string_view key, N& out) const {
    // NaN marks "nothing given": number() leaves it in place for an absent or null key, and the
    // finite test below then keeps the caller's value.
    double d = NAN;
    KV_CHECK(number(key, d));
    // The fraction is cut toward zero before the cast, so 3.9 gives 3 and -0.5 gives 0.
    if (std::isfinite(d)) out = kv::saturate_cast<N>(std::trunc(d));
    return {};
  }

  template <class N>
  kv::Status optional_whole(std::string_view key, std::optional<N>& out) const {
    const Value* v = record.find(key);
    // Null has a meaning of its own here: it clears the value, while an absent key keeps it.
    // number() then skips the null, d stays NaN, and nothing refills the cleared optional.
    if (v && v->is_null()) out.reset();
    double d = NAN;
    KV_CHECK(number(key, d));
    if (std::isfinite(d)) out = kv::saturate_cast<N>(std::trunc(d));
    return {};
  }

  kv::Status flag(std::string_view key, bool& out) const {
    const Value* v = record.find(key);
    if (!v) return {};
    // Null is not a boolean, so unlike in number() it is a fault here; only an absent key keeps
    // the default.
    if (!v->is_bool()) return at(key, json::invalid_type(json::describe(*v), "a boolean"));
    out = v->as_bool();
    return {};
  }

  kv::Status color(std::string_view key, model::Color& out) const {
    const Value* v = record.find(key);
    if (!v) return {};
    if (!v->is_string()) return at(key, json::invalid_type(json::describe(*v), "a colour text"));
    auto c = editor::parse_color(v->as_string());
    // Text that does not parse as a colour is reported as a bad value, while a non-string above is
    // reported as a bad type. In both cases out keeps its old colour.
    if (!c) return at(key, json::invalid_value(json::describe(*v), "a colour text"));
    out = *c;
    return {};
  }

  // The index of the word among `words`.
  kv::Status word(std::string_view key, std::span<const std::string_view> words, std::size_t& out) const {
    const Value* v = record.find(key);
    if (!v) return {};
    if (!v->is_string()) return at(key, json::invalid_type(json::describe(*v), "a string"));
    // The match is exact, including case, and out is written only on a hit, so the index set by
    // the caller acts as the default for an absent key.
    for (std::size_t i = 0; i < words.size(); ++i)
      if (words[i] == v->as_string()) {
        out = i;
        return {};
      }
    return at(key, json::unknown_variant(v->as_string(), words));
  }
};

// Valid JSON that is not an object, such as an array or a bare number, fails here, so the readers
// can look up keys without checking again.
kv::Result<Value> read_object(std::string_view text) {
  KV_TRY(Value v, json::parse(text));
  if (!v.is_object()) return json::invalid_type(json::describe(v), "a record");
  return v;
}

// One record's text, its fields written by `fields`.
template <class F>
std::string record(F&& fields) {
  json::Writer w(false);
  // The callback writes members only. Opening and closing the object here keeps the braces
  // balanced for every writer.
  w.begin_object();
  fields(w);
  w.end_object();
  return w.take();
}

// Writes key and value together, since a key in a JSON object must be followed by exactly one
// value. Booleans and nested objects do the same by hand with w.key().
void put(json::Writer& w, std::string_view key, double d) {
  w.key(key);
  w.number(d);
}

// Takes the widest unsigned type, so the narrower counts and seeds convert without loss and are
// written as integers, not as doubles.
void put_whole(json::Writer& w, std::string_view key, std::uint64_t u) {
  w.key(key);
  w.uint(u);
}

void put_text(json::Writer& w, std::string_view key, std::string_view s) {
  w.key(key);
  w.string(s);
}

}  // namespace

kv::Result<model::ShadowMeta> read_shadow(std::string_view text) {
  KV_TRY(Value v, read_object(text));
  Fields f{v, ""};
  model::ShadowMeta out;
  // Without a "kind" key the record is read as a drop shadow.
  std::size_t kind = 0;
  KV_CHECK(f.word("kind", kShadowKinds, kind));
  // Position of "cast" in kShadowKinds. This branch looks at the cast keys only, so a "dx" in a
  // cast record is ignored, as "length" is in a drop record.
  if (kind == 2) {
    model::ShadowKind::Cast cast;
    KV_CHECK(f.number("skewDeg", cast.skew_deg));
    KV_CHECK(f.number("length", cast.length));
    KV_CHECK(f.flag("mirror", cast.mirror));
    out.kind.value = cast;
  } else {
    // The default offset depends on the kind. A drop record with only "dx": 2 gives (2, 6), and a
    // block record with the same key gives (2, 0).
    double dx = kind == 0 ? 6.0 : 0.0, dy = dx;
    KV_CHECK(f.number("dx", dx));
    KV_CHECK(f.number("dy", dy));
    if (kind == 0) out.kind.value = model::ShadowKind::Drop{dx, dy};
    else out.kind.value = model::ShadowKind::Block{dx, dy};
  }
  KV_CHECK(f.color("color", out.color));
  KV_CHECK(f.number("expand", out.expand));
  KV_CHECK(f.number("round", out.round));
  return out;
}

std::string write_shadow(const model::ShadowMeta& s) {
  return record([&](json::Writer& w) {
    put_text(w, "kind", kShadowKinds[s.kind.value.index()]);
    if (const auto* cast = std::get_if<model::ShadowKind::Cast>(&s.kind.value)) {
      put(w, "skewDeg", cast->skew_deg);
      put(w, "length", cast->length);
      w.key("mirror");
      w.boolean(cast->mirror);
    } else {
      // Drop and block share the "dx" and "dy" keys, so one call fetches the offset for either.
      curve::Point offset = shadow_offset(s.kind);
      put(w, "dx", offset.x);
      put(w, "dy", offset.y);
    }
    put_text(w, "color", editor::color_text(s.color));
    put(w, "expand", s.expand);
    put(w, "round", s.round);
  });
}

kv::Result<model::HatchMeta> read_hatch(std::string_view text) {
  KV_TRY(Value v, read_object(text));
  Fields f{v, ""};
  model::HatchMeta out;
  // These starting positions, "lines" and "draw", are what absent keys give. They are assigned to
  // out below in any case and so replace the defaults of HatchMeta for both fields.
  std::size_t pattern = 0, role = 1;
  KV_CHECK(f.word("pattern", kPatterns, pattern));
  out.pattern = static_cast<model::HatchPattern>(pattern);
  KV_CHECK(f.number("spacing", out.spacing));
  KV_CHECK(f.number("angleDeg", out.angle_deg));
  KV_CHECK(f.color("color", out.color));
  KV_CHECK(f.number("width", out.width));
  KV_CHECK(f.word("role", kRoles, role));
  out.role = static_cast<model::Role>(role);
  // An absent "head" keeps the default, and an explicit null clears it.
  KV_CHECK(f.optional_whole("head", out.head));
  // A null "voronoi" counts as absent and leaves the default cell settings; any other non-object
  // is a fault.
  if (const Value* vor = v.find("voronoi"); vor && !vor->is_null()) {
    if (!vor->is_object()) return kv::fail("voronoi: " + json::invalid_type(json::describe(*vor), "a record").message);
    Fields g{*vor, "voronoi."};
    auto& m = out.voronoi;
    KV_CHECK(g.whole("seeds", m.seeds));
    KV_CHECK(g.whole("rngSeed", m.rng_seed));
    KV_CHECK(g.whole("relax", m.relax));
    KV_CHECK(g.number("minSize", m.min_size));
    KV_CHECK(g.number("maxSize", m.max_size));
    KV_CHECK(g.number("round", m.round));
    KV_CHECK(g.number("gap", m.gap));
    KV_CHECK(g.flag("clipToShape", m.clip_to_shape));
    // Without "draw" this selects "cells", whatever default the model holds.
    std::size_t draw = 0;
    KV_CHECK(g.word("draw", kVoronoiDraws, draw));
    m.draw = static_cast<model::VoronoiDraw>(draw);
  }
  return out;
}

std::string write_hatch(const model::HatchMeta& h) {
  return record([&](json::Writer& w) {
    // The enum value is used as the index directly, so a pattern added to the model needs its word
    // in kPatterns at the same position.
    put_text(w, "pattern", kPatterns[static_cast<std::size_t>(h.pattern)]);
    put(w, "spacing", h.spacing);
    put(w, "angleDeg", h.angle_deg);
    put_text(w, "color", editor::color_text(h.color));
    put(w, "width", h.width);
    put_text(w, "role", kRoles[static_cast<std::size_t>(h.role)]);
    // An unset head is left out rather than written as null.
    if (h.head) put_whole(w, "head", *h.head);
    const auto& m = h.voronoi;
    // Written for every pattern, not just "voronoi", so the cell settings survive a round trip
    // while another pattern is chosen.
    w.key("voronoi");
    w.begin_object();
    put_whole(w, "seeds", m.seeds);
    put_whole(w, "rngSeed", m.rng_seed);
    put_whole(w, "relax", m.relax);
    put(w, "minSize", m.min_size);
    put(w, "maxSize", m.max_size);
    put(w, "round", m.round);
    put(w, "gap", m.gap);
    w.key("clipToShape");
    w.boolean(m.clip_to_shape);
    put_text(w, "draw", kVoronoiDraws[static_cast<std::size_t>(m.draw)]);
    w.end_object();
  });
}

// Each key stands alone: a record holding only "depth" leaves shaded at its default.
kv::Result<model::ExtrudeMeta> read_extrude(std::string_view text) {
  KV_TRY(Value v, read_object(text));
  Fields f{v, ""};
  model::ExtrudeMeta out;
  KV_CHECK(f.number("depth", out.depth));
  KV_CHECK(f.flag("shaded", out.shaded));
  return out;
}

std::string write_extrude(const model::ExtrudeMeta& e) {
  return record([&](json::Writer& w) {
    put(w, "depth", e.depth);
    w.key("shaded");
    w.boolean(e.shaded);
  });
}

std::string write_plot(const model::ObjectPlot& p) {
  return record([&](json::Writer& w) {
    put_text(w, "role", kRoles[static_cast<std::size_t>(p.role)]);
    // Unset options leave their key out, which lets whoever reads the text tell "not set" from a
    // real 0.
    if (p.head) put_whole(w, "head", *p.head);
    if (p.force) put(w, "force", *p.force);
    if (p.speed) put(w, "speed", *p.speed);
    if (p.passes) put_whole(w, "passes", *p.passes);
  });
}

std::string write_profile(const model::StrokeProfile& profile) {
  return record([&](json::Writer& w) {
    // Stops keep their order, and a profile without stops still writes the key with an empty
    // array.
    w.key("stops");
    w.begin_array();
    for (const auto& s : profile.stops) {
      w.begin_object();
      put_whole(w, "subpath", s.subpath);
      put(w, "t", s.t);
      put(w, "width", s.width);
      w.end_object();
    }
    w.end_array();
  });
}

std::string write_profile_hit(const ProfileHit& hit) {
  return record([&](json::Writer& w) {
    put_whole(w, "subpath", hit.subpath);
    put(w, "t", hit.t);
    put(w, "x", hit.x);
    put(w, "y", hit.y);
    put(w, "dist", hit.dist);
  });
}

std::string write_arrow(const model::primitive::Arrow& a) {
  return record([&](json::Writer& w) {
    put(w, "length", a.length);
    put(w, "shaftWidth", a.shaft_width);
    put(w, "headLength", a.head_length);
    put(w, "headWidth", a.head_width);
    put(w, "headAngle", a.head_angle);
  });
}

}  // namespace edit
