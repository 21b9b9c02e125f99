/*
 * Translates view and document settings between JSON text and the model's structs. Each record has
 * a table with one row per field, and the same table drives reading and writing. Reading parses
 * the text, lets the rows overwrite a default record and normalizes the result; the read_value
 * overload for the field's type does the actual work. On failure the error passes back out through
 * located, which puts together the path to the bad value.
 */
#include "zarvik-editor/editor/boundary.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "zarvik-core/json/json.h"

namespace boundary {
namespace {

using json::Value;

// Nested readers name their part ("[2].pos", ".offset"); the field that
// holds them puts its key in front, so the sentence reads "guides[2].pos: ...".
kv::Error located(std::string_view key, kv::Error e) {
  // A message that starts with '[' or '.' is already a path and is joined without a colon. A bad
  // second number in a line's b grows from "[1]: ..." to ".b[1]: ...", "[2].b[1]: ..." and at last
  // "guides[2].b[1]: ...".
  bool nested = !e.message.empty() && (e.message.front() == '[' || e.message.front() == '.');
  e.message = std::string(key) + (nested ? "" : ": ") + e.message;
  return e;
}

kv::Status read_value(const Value& v, bool& out) {
  if (!v.is_bool()) return json::invalid_type(json::describe(v), "a boolean");
  out = v.as_bool();
  return {};
}

// null is what JSON.stringify made of NaN or an infinity.
kv::Status read_value(const Value& v, double& out) {
  if (v.is_null()) {
    // NaN is handed on as a value, not an error, so whoever receives it must decide: guides are
    // left out, a pivot counts as not set.
    out = NAN;
    return {};
  }
  if (!v.is_number()) return json::invalid_type(json::describe(v), "a number");
  out = v.as_double();
  return {};
}

kv::Status read_value(const Value& v, std::string& out) {
  if (!v.is_string()) return json::invalid_type(json::describe(v), "a string");
  out = v.as_string();
  return {};
}

kv::Status read_value(const Value& v, model::Pair& out) {
  if (!v.is_array()) return json::invalid_type(json::describe(v), "a pair of numbers");
  const auto& items = v.as_array();
  if (items.size() != 2) return json::invalid_length(items.size(), "a pair of numbers");
  for (std::size_t i = 0; i < 2; ++i) {
    // A null entry passes as NaN, so a pair that was read successfully still needs the finite test
    // before it is used.
    auto s = read_value(items[i], out[i]);
    if (!s.ok()) return located("[" + std::to_string(i) + "]", std::move(s).error());
  }
  return {};
}

bool finite(const model::Pair& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

// A pivot that is null or not finite is no pivot.
kv::Status read_value(const Value& v, std::optional<model::Pair>& out) {
  out.reset();
  if (v.is_null()) return {};
  model::Pair p{};
  // The wrong shape is still an error: [null, 1] means no pivot, but a string or a list of three
  // fails.
  KV_CHECK(read_value(v, p));
  if (finite(p)) out = p;
  return {};
}

template <class T>
kv::Status read_field(const Value& record, std::string_view key, T& out) {
  const Value* v = record.find(key);
  // An absent key is a success and leaves out as it was, so a caller that needs the key has to
  // look for it first.
  if (!v) return {};
  auto s = read_value(*v, out);
  if (!s.ok()) return located("." + std::string(key), std::move(s).error());
  return {};
}

// A guide with a number that is not finite could not be stored: it is left out.
kv::Result<std::optional<model::Guide>> read_guide(const Value& v) {
  if (!v.is_object()) return json::invalid_type(json::describe(v), "a guide");
  // Stays empty when the key is absent, and then ends as an unknown variant at the bottom.
  std::string kind;
  if (const Value* k = v.find("kind")) {
    auto s = read_value(*k, kind);
    if (!s.ok()) return located(".kind", std::move(s).error());
  }
  static constexpr std::string_view kinds[] = {"h", "v", "line"};
  if (kind == "h" || kind == "v") {
    double pos = NAN;
    // Absent and null differ: a guide without pos fails the whole record, while a null pos reads
    // as NaN and only drops this guide.
    if (!v.find("pos")) return located(".pos", json::missing_field("pos"));
    KV_CHECK(read_field(v, "pos", pos));
    if (!std::isfinite(pos)) return std::optional<model::Guide>{};
    if (kind == "h") return std::optional<model::Guide>{model::Guide{model::Guide::Horizontal{pos}}};
    return std::optional<model::Guide>{model::Guide{model::Guide::Vertical{pos}}};
  }
  if (kind == "line") {
    model::Guide::Line line;
    // Both ends are checked for presence before either is read, so a missing b is reported ahead
    // of a malformed a.
    for (auto key : {"a", "b"})
      if (!v.find(key)) return located("." + std::string(key), json::missing_field(key));
    KV_CHECK(read_field(v, "a", line.a));
    KV_CHECK(read_field(v, "b", line.b));
    if (!finite(line.a) || !finite(line.b)) return std::optional<model::Guide>{};
    return std::optional<model::Guide>{model::Guide{line}};
  }
  return located(".kind", json::unknown_variant(kind, kinds));
}

kv::Status read_value(const Value& v, std::vector<model::Guide>& out) {
  if (!v.is_array()) return json::invalid_type(json::describe(v), "a list of guides");
  out.clear();
  const auto& items = v.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto guide = read_guide(items[i]);
    // The index is the one in the incoming list, so guides left out earlier do not shift the place
    // named in the error.
    if (!guide.ok()) return located("[" + std::to_string(i) + "]", std::move(guide).error());
    // The result holds an optional: the first star reaches it, and an empty one means the guide is
    // skipped.
    if (*guide) out.push_back(std::move(**guide));
  }
  return {};
}

void write_value(json::Writer& w, bool b) { w.boolean(b); }
void write_value(json::Writer& w, double d) { w.number(d); }
void write_value(json::Writer& w, const std::string& s) { w.string(s); }
void write_value(json::Writer& w, const model::Pair& p) {
  w.begin_array();
  w.number(p[0]);
  w.number(p[1]);
  w.end_array();
}
void write_value(json::Writer& w, const std::vector<model::Guide>& guides) {
  w.begin_array();
  for (const auto& g : guides) {
    w.begin_object();
    w.key("kind");
    if (const auto* h = std::get_if<model::Guide::Horizontal>(&g.value)) {
      w.string("h");
      w.key("pos");
      w.number(h->pos);
    } else if (const auto* vg = std::get_if<model::Guide::Vertical>(&g.value)) {
      w.string("v");
      w.key("pos");
      w.number(vg->pos);
    } else {
      const auto& line = std::get<model::Guide::Line>(g.value);
      w.string("line");
      w.key("a");
      write_value(w, line.a);
      w.key("b");
      write_value(w, line.b);
    }
    w.end_object();
  }
  w.end_array();
}

// The registration marks are a record of their own (defined below the tables).
kv::Status read_value(const Value& v, model::RegMarkSettings& out);
// Both declarations must stand above read_member and write_member. Those templates see only
// overloads declared before them, since the argument types live in other namespaces and bring
// nothing from this one.
void write_value(json::Writer& w, const model::RegMarkSettings& marks);

// One row per field: the key at the boundary, how it is read into the
// setting and how it is written back. Absent keys keep the defaults;
// unknown keys are ignored; an optional value that is not set is null (the
// page's records hold null there).
template <class R>
struct FieldRule {
  // The function pointers hide the field's type, so rows for booleans, strings and lists fit in
  // one array.
  std::string_view key;
  kv::Status (*read)(const Value&, R&);
  void (*write)(json::Writer&, std::string_view key, const R&);
};

template <class M>
struct member;
// Takes a pointer to member apart to get its class: for &View::show_grid, C is View. A row
// therefore needs only the pointer to know its record.
template <class C, class F>
struct member<F C::*> {
  using Class = C;
};
template <auto M>
using class_of = typename member<decltype(M)>::Class;

// The field is a template argument, not a run-time one, so each field has a plain function whose
// address can go in a constexpr table.
template <auto M>
kv::Status read_member(const Value& v, class_of<M>& r) {
  return read_value(v, r.*M);
}

template <auto M>
void write_member(json::Writer& w, std::string_view key, const class_of<M>& r) {
  const auto& value = r.*M;
  w.key(key);
  // Decided at compile time: types with has_value are treated as optional and write null when
  // unset. The key is written either way.
  if constexpr (requires { value.has_value(); }) {
    if (value) write_value(w, *value); else w.null();
  } else {
    write_value(w, value);
  }
}

template <auto M>
constexpr FieldRule<class_of<M>> field(std::string_view key) {
  return {key, &read_member<M>, &write_member<M>};
}

template <class R>
kv::Status read_fields(const Value& v, std::span<const FieldRule<R>> rules, R& out) {
  if (!v.is_object()) return json::invalid_type(json::describe(v), "a record");
  // The loop goes over the table, not the record, so unknown keys are never looked at, and with
  // several bad fields the first in table order is reported. Fields read before a failure stay
  // changed in out.
  for (const auto& rule : rules) {
    const Value* value = v.find(rule.key);
    if (!value) continue;
    auto s = rule.read(*value, out);
    if (!s.ok()) return located(rule.key, std::move(s).error());
  }
  return {};
}

template <class R>
void write_fields(json::Writer& w, std::span<const FieldRule<R>> rules, const R& r) {
  w.begin_object();
  // Keys come out in table order, so reordering the rows changes the written text.
  for (const auto& rule : rules) rule.write(w, rule.key, r);
  w.end_object();
}

using View = model::ViewSettings;
// A key is matched exactly as spelled here, and the same spelling is written back. Renaming one
// makes records already written lose that field to its default without an error.
constexpr FieldRule<View> kViewFields[] = {
    field<&View::show_grid>("showGrid"),         field<&View::snap_to_grid>("snapToGrid"),
    field<&View::snap_to_guides>("snapToGuides"), field<&View::snap_to_centers>("snapToCenters"),
    field<&View::show_3d>("show3d"),             field<&View::cam_tilt>("camTilt"),
    field<&View::cam_turn>("camTurn"),           field<&View::cam_pivot>("camPivot"),
    field<&View::grid_style>("gridStyle"),       field<&View::grid_factor>("gridFactor"),
    field<&View::guides>("guides")};

using Marks = model::RegMarkSettings;
// These keys mix plain words and underscores, unlike the other tables, and must stay as they are
// for the same reason.
constexpr FieldRule<Marks> kMarkFields[] = {
    field<&Marks::enabled>("enabled"),     field<&Marks::shape>("shape"),
    field<&Marks::offset>("offset"),       field<&Marks::thickness>("thickness"),
    field<&Marks::origin>("origin"),       field<&Marks::placement>("placement"),
    field<&Marks::swap_dims>("swap_dims"), field<&Marks::fsize_source>("fsize_source"),
    field<&Marks::marker_orient>("marker_orient")};

// A record that is present starts from the marks' own defaults.
kv::Status read_value(const Value& v, Marks& out) {
  // Checked before the reset, so a value of the wrong type leaves out untouched.
  if (!v.is_object()) return json::invalid_type(json::describe(v), "a record");
  out = Marks{};
  auto s = read_fields<Marks>(v, kMarkFields, out);
  // read_fields starts its message with the bare key. The dot marks it as nested, so the outer
  // record makes "regMarks.offset: ..." of it and not "regMarks: offset: ...".
  if (!s.ok()) return kv::Error{"." + s.message()};
  return {};
}

void write_value(json::Writer& w, const Marks& marks) { write_fields<Marks>(w, kMarkFields, marks); }

using Settings = model::DocSettings;
constexpr FieldRule<Settings> kSettingsFields[] = {field<&Settings::unit>("unit"),
                                                    field<&Settings::reg_marks>("regMarks"),
                                                    field<&Settings::show_margins>("showMargins")};

template <class R>
kv::Result<R> read_record(std::string_view text, std::span<const FieldRule<R>> rules) {
  KV_TRY(Value v, json::parse(text));
  // This is where the values for absent keys come from. A failed read returns the error, and the
  // half-filled record is discarded.
  R out{};
  KV_CHECK(read_fields<R>(v, rules, out));
  // Values outside their sets and numbers the record cannot keep fall back
  // to the defaults, as when the project file is read.
  out.normalize();
  return out;
}

template <class R>
std::string write_record(const R& r, std::span<const FieldRule<R>> rules) {
  json::Writer w(false);
  write_fields<R>(w, rules, r);
  return w.take();
}

}  // namespace

kv::Result<model::ViewSettings> read_view(std::string_view json_text) {
  return read_record<View>(json_text, kViewFields);
}

std::string write_view(const model::ViewSettings& view) { return write_record<View>(view, kViewFields); }

kv::Result<model::DocSettings> read_settings(std::string_view json_text) {
  return read_record<Settings>(json_text, kSettingsFields);
}

std::string write_settings(const model::DocSettings& settings) {
  return write_record<Settings>(settings, kSettingsFields);
}

}  // namespace boundary
