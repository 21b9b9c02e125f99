// The catalogue as the front end sees it: no detection data, no command
// texts, no head tool numbers; default heads and the end-of-job choice are
// worked out here. Written as compact JSON with every member present.
#include <cmath>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/profile.h"

namespace profile {

namespace {

void put_string(std::string& out, std::string_view s) { json::append_string(out, s); }

// The JSON writer's number layout; a whole number keeps one decimal place
// (1.0). A value that is not finite is written as null.
void put_float(std::string& out, double v) {
  // Checked here because JSON has no form for infinity or NaN.
  if (std::isfinite(v))
    json::append_number(out, v);
  else
    out += "null";
}

// The caller passes the function that writes the value, so one template serves numbers, words,
// flags and ranges.
template <class T, class Put>
void put_optional(std::string& out, const std::optional<T>& v, Put put) {
  if (v)
    put(out, *v);
  else
    out += "null";
}

// A u8 head position widens to 64 bits here and is written as a number, not as a character.
void put_int(std::string& out, std::uint64_t v) { out += std::to_string(v); }
void put_bool(std::string& out, bool v) { out += v ? "true" : "false"; }
// Both namespaces have word functions. Naming both puts them in one overload set, from which the
// enum's type picks.
template <class E>
void put_word(std::string& out, E v) {
  using zarvik_plot::word;
  using profile::word;
  put_string(out, word(v));
}

// Limits of 0 and 30 give {"min":0.0,"max":30.0}; an end that is not finite turns into null by
// itself.
void put_range(std::string& out, const ValueRange& r) {
  out += "{\"min\":";
  put_float(out, r.min);
  out += ",\"max\":";
  put_float(out, r.max);
  out += '}';
}

}  // namespace

// Capabilities are filled in one by one instead of being copied whole, so a member added to the
// profile stays out of the front end's view until it is added here and in to_json.
CatalogEntry CatalogEntry::from_profile(const MachineProfile& p) {
  CatalogEntry e;
  e.schema = p.schema;
  e.id = p.id;
  e.brand = p.brand;
  e.model = p.model;
  e.verification = p.verification;
  e.transport = p.transport;
  e.media = p.media;
  e.limits = p.limits;
  e.defaults = p.defaults;
  e.capabilities.print_and_cut = p.capabilities.print_and_cut;
  e.capabilities.heads = head_labels(p.capabilities.heads);
  // Head positions fit in u8: a saved document stores a head as one.
  auto position = [](std::optional<std::size_t> i) -> std::optional<std::uint8_t> {
    // Position 255 still fits; 256 becomes absent, where a bare cast would wrap it to 0 and name
    // the wrong head.
    if (!i || *i > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*i);
  };
  e.capabilities.default_cut_head = position(p.default_head(model::Role::Cut));
  e.capabilities.default_draw_head = position(p.default_head(model::Role::Draw));
  const HpglTokens* t = hpgl_tokens(p);
  // False both for a profile without HPGL tokens and for one whose tokens have no home command, as
  // there is then nothing to choose.
  e.capabilities.end_action_choice = t && t->home.has_value();
  e.language_kind = profile::language_kind(p.language);
  return e;
}

// Commas and braces are part of the key texts: a member brings its own leading comma, and the
// closing brace of a section is written with the key of the next. Moving or adding a member means
// keeping both in step.
std::string to_json(const CatalogEntry& e) {
  std::string out;
  out += "{\"schema\":";
  put_int(out, e.schema);
  out += ",\"id\":";
  put_string(out, e.id);
  out += ",\"brand\":";
  put_string(out, e.brand);
  out += ",\"model\":";
  put_string(out, e.model);

  out += ",\"verification\":{\"status\":";
  put_word(out, e.verification.status);
  out += ",\"note\":";
  put_string(out, e.verification.note);

  out += "},\"transport\":{\"preferred\":";
  put_word(out, e.transport.preferred);
  out += ",\"port\":";
  put_optional(out, e.transport.port, put_int);
  out += ",\"baud\":";
  put_optional(out, e.transport.baud, put_int);

  out += "},\"media\":{\"max_width_mm\":";
  put_optional(out, e.media.max_width_mm, put_float);
  out += ",\"max_length_mm\":";
  put_optional(out, e.media.max_length_mm, put_float);

  out += "},\"limits\":{\"force\":";
  put_optional(out, e.limits.force, put_range);
  out += ",\"speed\":";
  put_optional(out, e.limits.speed, put_range);

  const auto& d = e.defaults;
  out += "},\"defaults\":{\"units\":";
  // The enum type is spelled out because it cannot be deduced when a function template is passed
  // as an argument.
  put_optional(out, d.units, put_word<Units>);
  out += ",\"rotate\":";
  put_optional(out, d.rotate, put_word<Rotate>);
  out += ",\"cut_mode\":";
  put_optional(out, d.cut_mode, put_word<CutMode>);
  out += ",\"flip_y\":";
  put_optional(out, d.flip_y, put_bool);
  out += ",\"flip_x\":";
  put_optional(out, d.flip_x, put_bool);

  const auto& c = e.capabilities;
  out += "},\"capabilities\":{\"print_and_cut\":";
  put_optional(out, c.print_and_cut, put_word<PncProtocol>);
  out += ",\"heads\":[";
  // A comma goes before each label but the first, so an empty list gives [].
  for (std::size_t i = 0; i < c.heads.size(); ++i) {
    if (i) out += ',';
    put_string(out, c.heads[i]);
  }
  out += "],\"default_cut_head\":";
  put_optional(out, c.default_cut_head, put_int);
  out += ",\"default_draw_head\":";
  put_optional(out, c.default_draw_head, put_int);
  out += ",\"end_action_choice\":";
  put_bool(out, c.end_action_choice);

  out += "},\"language_kind\":";
  put_word(out, e.language_kind);
  out += '}';
  return out;
}

// Entries are joined in catalogue order, and an empty catalogue gives [].
std::string catalog_json(std::span<const MachineProfile> catalog) {
  std::string out = "[";
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    if (i) out += ',';
    out += to_json(CatalogEntry::from_profile(catalog[i]));
  }
  out += ']';
  return out;
}

}  // namespace profile
