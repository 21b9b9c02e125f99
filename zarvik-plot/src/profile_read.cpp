// The strict reader of profile texts: kinds and widths are checked, keys a
// record does not have are skipped at every level, the first problem fails
// the whole text. Values are judged later, by HpglTokens::validate.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <toml++/toml.h>

#include "words.h"
#include "zarvik-plot/profile.h"

namespace profile {

using zarvik_plot::Spelling;

namespace {

// These tables are what the reader accepts; the word functions at the end spell the same values
// the other way, so a new enumerator has to be added in both places.
constexpr Spelling<VerifiedStatus> kStatusSpellings[] = {
    {"hardware", VerifiedStatus::hardware}, {"unverified", VerifiedStatus::unverified}};
constexpr Spelling<TransportKind> kTransportSpellings[] = {{"usb", TransportKind::usb},
                                                           {"serial", TransportKind::serial},
                                                           {"queue", TransportKind::queue},
                                                           {"wifi", TransportKind::wifi}};
constexpr Spelling<PncProtocol> kPncSpellings[] = {{"skycut_marker", PncProtocol::skycut_marker}};
constexpr Spelling<LanguageKind> kKindSpellings[] = {{"hpgl", LanguageKind::hpgl},
                                                     {"gcode", LanguageKind::gcode}};

using Node = toml::node;
using Path = std::string;

std::string_view kind_name(const Node& n) {
  switch (n.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
  }
}

kv::Error fail_at(const Node& n, const Path& path, std::string_view what) {
  std::string msg = path.empty() ? std::string("root") : path;
  msg += ": ";
  msg += what;
  if (n.source().begin) msg += " (line " + std::to_string(n.source().begin.line) + ")";
  return kv::fail(std::move(msg));
}

kv::Error wrong_kind(const Node& n, const Path& path, std::string_view expected) {
  return fail_at(n, path, "expected " + std::string(expected) + ", found " +
                              std::string(kind_name(n)));
}

// The empty root path adds no leading dot: "media" under the root stays "media", and
// "max_width_mm" under that becomes "media.max_width_mm".
Path child(const Path& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Indices count from zero, so the second USB entry is "detect.usb[1]".
Path element(const Path& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Bridges a reader's result and a record member. T and U are separate so that a plain string can
// fill an optional member such as model_query. On an error the member keeps the value it had.
template <class T, class U>
kv::Status assign(T& field, kv::Result<U> r) {
  if (!r) return std::move(r).error();
  field = std::move(r).value();
  return {};
}

kv::Result<std::string> read_text(const Node& n, const Path& path) {
  if (const auto* s = n.as_string()) return s->get();
  return wrong_kind(n, path, "a string");
}

kv::Result<bool> read_bool(const Node& n, const Path& path) {
  if (const auto* b = n.as_boolean()) return b->get();
  return wrong_kind(n, path, "a boolean");
}

// Refuses rather than wraps: 256 read as an 8-bit value fails with "integer 256 is outside
// 0..255". A float such as 1.0 is also refused, because as_integer matches integers only.
template <class UInt>
kv::Result<UInt> read_uint(const Node& n, const Path& path) {
  const auto* i = n.as_integer();
  if (!i) return wrong_kind(n, path, "an integer");
  const std::int64_t v = i->get();
  // UInt must be narrower than 64 bits. The largest 64-bit unsigned value does not fit
  // std::int64_t, and the comparison below would then refuse valid input.
  constexpr auto max = static_cast<std::int64_t>(std::numeric_limits<UInt>::max());
  if (v < 0 || v > max)
    return fail_at(n, path, "integer " + std::to_string(v) + " is outside 0.." +
                                std::to_string(max));
  return static_cast<UInt>(v);
}

// TOML keeps integers and floats apart, so both are accepted here; otherwise a width written as
// 600 would fail where 600.0 passes.
kv::Result<double> read_f64(const Node& n, const Path& path) {
  if (const auto* f = n.as_floating_point()) return f->get();
  if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
  return wrong_kind(n, path, "a number");
}

// A spelling as a string, or as a table whose one key is the spelling and
// whose value is an empty table.
template <class E, std::size_t N>
kv::Result<E> read_word(const Node& n, const Path& path, const Spelling<E> (&table)[N]) {
  std::string_view text;
  if (const auto* s = n.as_string()) {
    text = s->get();
  } else if (const auto* t = n.as_table()) {
    // The table form of "usb" is { usb = {} }. With no key or with two keys there would be no
    // single spelling to take.
    if (t->size() != 1) return fail_at(n, path, "expected a table with exactly one key");
    const auto entry = t->begin();
    const toml::node& value = entry->second;
    const auto* inner = value.as_table();
    // The error is placed at the inner value, so its line number points there rather than at the
    // enclosing table.
    if (!inner || !inner->empty())
      return fail_at(value, path, "the value of an enumeration table must be an empty table");
    text = entry->first.str();
  } else {
    return wrong_kind(n, path, "a string");
  }
  // Both forms meet here, so they accept the same words and fail with the same message.
  if (auto v = zarvik_plot::match_spelling<E>(table, text)) return *v;
  return fail_at(n, path, "unknown word \"" + std::string(text) + "\"");
}

// A plain function pointer, so element readers must be free functions or lambdas without captures.
template <class T>
using ElementReader = kv::Result<T> (*)(const Node&, const Path&);

// Reads elements in order and stops at the first one that fails; no partial list is returned. An
// empty array is valid and gives an empty vector.
template <class T>
kv::Result<std::vector<T>> read_list(const Node& n, const Path& path, ElementReader<T> read) {
  const auto* a = n.as_array();
  if (!a) return wrong_kind(n, path, "an array");
  std::vector<T> out;
  out.reserve(a->size());
  for (std::size_t i = 0; i < a->size(); ++i) {
    KV_TRY(T v, read((*a)[i], element(path, i)));
    out.push_back(std::move(v));
  }
  return out;
}

kv::Result<std::vector<std::string>> read_texts(const Node& n, const Path& path) {
  return read_list<std::string>(n, path, read_text);
}

// Ties one key to the code that stores it. The position of a Field in its array is part of the
// format too, because read_record assigns array values by that position.
template <class R>
struct Field {
  std::string_view key;
  bool required;
  kv::Status (*read)(R&, const Node&, const Path&);
};

// Says what read_record does with array values beyond the last field. It has no effect on the
// table form, where unknown keys are skipped either way.
enum class ExtraElements { ignored, refused };

// One table as a record, or the array form that lists the values in key
// order (starting at `first` of the array).
template <class R, std::size_t N>
kv::Result<R> read_record(const Node& n, const Path& path, const std::array<Field<R>, N>& fields,
                          std::size_t first = 0, ExtraElements extra = ExtraElements::ignored) {
  // Value-initialized, so an optional key that is absent leaves the member at the record's own
  // default.
  R out{};
  std::array<bool, N> seen{};
  if (const auto* t = n.as_table()) {
    // Walks the document's keys, not the fields, so problems surface in the table's iteration
    // order. A key that matches no field runs through the inner loop without effect.
    for (const auto& [key, value] : *t) {
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].key != key.str()) continue;
        KV_CHECK(fields[i].read(out, value, child(path, fields[i].key)));
        seen[i] = true;
        break;
      }
    }
  } else if (const auto* a = n.as_array()) {
    // The test before the subtraction keeps the unsigned difference from wrapping when the array
    // is shorter than first. A language array of 14 values with first = 1 leaves 13.
    const std::size_t count = a->size() > first ? a->size() - first : 0;
    if (count > N && extra == ExtraElements::refused)
      return fail_at(n, path, "the array holds more than " + std::to_string(N) + " values");
    // Array values are matched purely by position, so [1, 2] as a USB id means vid 1 and pid 2. A
    // short array leaves the trailing fields unseen, which is fine only if they are optional.
    for (std::size_t i = 0; i < N && i < count; ++i) {
      KV_CHECK(fields[i].read(out, (*a)[first + i], child(path, fields[i].key)));
      seen[i] = true;
    }
  } else {
    return wrong_kind(n, path, "a table");
  }
  // Runs after reading, so a wrong value is reported before a missing key. Of several missing
  // keys, the first in field order is named.
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].required && !seen[i])
      return fail_at(n, path, "missing key `" + std::string(fields[i].key) + "`");
  return out;
}

// Field readers, one lambda per key; the lambdas convert to plain function pointers.
#define KV_FIELD(Record, key, required, reader) \
  Field<Record> { #key, required, [](Record& r, const Node& v, const Path& p) { \
    return assign(r.key, reader(v, p)); } }

// The key text comes from the member name through #key, so renaming a member also renames the key
// in the profile format. The table must have static storage, since the lambda may not capture
// anything if it is to convert to a function pointer.
#define KV_WORD_FIELD(Record, key, required, table) \
  Field<Record> { #key, required, [](Record& r, const Node& v, const Path& p) { \
    return assign(r.key, read_word(v, p, table)); } }

kv::Result<Verification> read_verification(const Node& n, const Path& path) {
  static const std::array<Field<Verification>, 2> fields = {
      KV_WORD_FIELD(Verification, status, false, kStatusSpellings),
      KV_FIELD(Verification, note, false, read_text),
  };
  return read_record(n, path, fields);
}

// Both halves are required, because claims compares the pair. Each must fit 16 bits, so values
// above 65535 are refused.
kv::Result<UsbId> read_usb_id(const Node& n, const Path& path) {
  static const std::array<Field<UsbId>, 2> fields = {
      KV_FIELD(UsbId, vid, true, read_uint<std::uint16_t>),
      KV_FIELD(UsbId, pid, true, read_uint<std::uint16_t>),
  };
  return read_record(n, path, fields);
}

kv::Result<std::vector<UsbId>> read_usb_ids(const Node& n, const Path& path) {
  return read_list<UsbId>(n, path, read_usb_id);
}

// Every key is optional. A profile without any of them can still be chosen by its id, though the
// USB, keyword and model lookups will not find it.
kv::Result<Detect> read_detect(const Node& n, const Path& path) {
  static const std::array<Field<Detect>, 5> fields = {
      KV_FIELD(Detect, usb, false, read_usb_ids),
      KV_FIELD(Detect, keywords, false, read_texts),
      KV_FIELD(Detect, model_query, false, read_text),
      KV_FIELD(Detect, model_reply, false, read_text),
      KV_FIELD(Detect, models, false, read_texts),
  };
  return read_record(n, path, fields);
}

// The widths differ on purpose of range: port is limited to 65535, while baud takes 32 bits, so
// 115200 is accepted.
kv::Result<Transport> read_transport(const Node& n, const Path& path) {
  static const std::array<Field<Transport>, 3> fields = {
      KV_WORD_FIELD(Transport, preferred, false, kTransportSpellings),
      KV_FIELD(Transport, port, false, read_uint<std::uint16_t>),
      KV_FIELD(Transport, baud, false, read_uint<std::uint32_t>),
  };
  return read_record(n, path, fields);
}

kv::Result<Media> read_media(const Node& n, const Path& path) {
  static const std::array<Field<Media>, 2> fields = {
      KV_FIELD(Media, max_width_mm, false, read_f64),
      KV_FIELD(Media, max_length_mm, false, read_f64),
  };
  return read_record(n, path, fields);
}

// A range is given whole or not at all: limits may omit force or speed, but once one is present it
// needs both min and max.
kv::Result<ValueRange> read_range(const Node& n, const Path& path) {
  static const std::array<Field<ValueRange>, 2> fields = {
      KV_FIELD(ValueRange, min, true, read_f64),
      KV_FIELD(ValueRange, max, true, read_f64),
  };
  return read_record(n, path, fields);
}

kv::Result<Limits> read_limits(const Node& n, const Path& path) {
  static const std::array<Field<Limits>, 2> fields = {
      KV_FIELD(Limits, force, false, read_range),
      KV_FIELD(Limits, speed, false, read_range),
  };
  return read_record(n, path, fields);
}

// The spellings come from tables shared with the plot options, so a word accepted there is
// accepted here as well.
kv::Result<ProfileDefaults> read_defaults(const Node& n, const Path& path) {
  static const std::array<Field<ProfileDefaults>, 5> fields = {
      KV_WORD_FIELD(ProfileDefaults, units, false, zarvik_plot::kUnitsSpellings),
      KV_WORD_FIELD(ProfileDefaults, rotate, false, zarvik_plot::kRotateSpellings),
      KV_WORD_FIELD(ProfileDefaults, cut_mode, false, zarvik_plot::kCutModeSpellings),
      KV_FIELD(ProfileDefaults, flip_y, false, read_bool),
      KV_FIELD(ProfileDefaults, flip_x, false, read_bool),
  };
  return read_record(n, path, fields);
}

// In array form the label comes first, so heads may be written as [["Knife", 1], ["Pen", 2]].
// Whether labels are blank or tools repeat is left to validation.
kv::Result<Head> read_head(const Node& n, const Path& path) {
  static const std::array<Field<Head>, 2> fields = {
      KV_FIELD(Head, label, true, read_text),
      KV_FIELD(Head, tool, true, read_uint<std::uint8_t>),
  };
  return read_record(n, path, fields);
}

kv::Result<std::vector<Head>> read_heads(const Node& n, const Path& path) {
  return read_list<Head>(n, path, read_head);
}

kv::Result<Capabilities> read_capabilities(const Node& n, const Path& path) {
  static const std::array<Field<Capabilities>, 2> fields = {
      KV_WORD_FIELD(Capabilities, print_and_cut, false, kPncSpellings),
      KV_FIELD(Capabilities, heads, false, read_heads),
  };
  return read_record(n, path, fields);
}

// The thirteen token keys; `kind` is not among them, so in the table form it
// is skipped like any other foreign key.
const std::array<Field<HpglTokens>, 13>& token_fields() {
  // The order is the array form's layout, so inserting or moving an entry changes the meaning of
  // existing arrays. As pen_draw is required and stands last, an array must supply all thirteen
  // tokens, the optional ones included.
  static const std::array<Field<HpglTokens>, 13> fields = {
      KV_FIELD(HpglTokens, header, true, read_text),
      KV_FIELD(HpglTokens, footer, true, read_text),
      KV_FIELD(HpglTokens, home, false, read_text),
      KV_FIELD(HpglTokens, separator, false, read_text),
      KV_FIELD(HpglTokens, move_up, true, read_text),
      KV_FIELD(HpglTokens, batch_draws, false, read_bool),
      KV_FIELD(HpglTokens, move_down, true, read_text),
      KV_FIELD(HpglTokens, coord_separator, false, read_text),
      KV_FIELD(HpglTokens, tool_select, false, read_text),
      KV_FIELD(HpglTokens, force, false, read_text),
      KV_FIELD(HpglTokens, speed, false, read_text),
      KV_FIELD(HpglTokens, pen_cut, true, read_uint<std::uint8_t>),
      KV_FIELD(HpglTokens, pen_draw, true, read_uint<std::uint8_t>),
  };
  return fields;
}

// The table's keys are all looked at before the token set is read, so `kind`
// may stand anywhere. The array form holds the kind first, then the tokens.
kv::Result<Language> read_language(const Node& n, const Path& path) {
  // Points into n and owns nothing; it is set on every path that gets past the checks below.
  const Node* kind_node = nullptr;
  std::size_t first_token = 0;
  if (const auto* t = n.as_table()) {
    kind_node = t->get("kind");
    if (!kind_node) return fail_at(n, path, "missing key `kind`");
  } else if (const auto* a = n.as_array()) {
    if (a->empty()) return fail_at(n, path, "missing key `kind`");
    kind_node = a->get(0);
    // Skips the kind, so array slot 1 becomes the header, the first token field.
    first_token = 1;
  } else {
    return wrong_kind(n, path, "a table");
  }
  // Narrower than read_word, which would also take the single-key table form; the kind must be a
  // plain string.
  if (!kind_node->is_string()) return wrong_kind(*kind_node, child(path, "kind"), "a string");
  KV_TRY(LanguageKind kind, read_word(*kind_node, child(path, "kind"), kKindSpellings));
  // A gcode table may hold other keys, which are not read, but an array with anything after the
  // kind is refused. This mirrors how the token set treats foreign keys and surplus values.
  if (kind == LanguageKind::gcode) {
    if (const auto* a = n.as_array(); a && a->size() > 1)
      return fail_at(n, path, "a gcode language array holds the kind alone");
    return Language{Gcode{}};
  }
  // With the kind skipped, up to 13 values are left to read. A fifteenth array element makes the
  // count 14 and fails the text instead of being ignored.
  KV_TRY(HpglTokens tokens,
         read_record(n, path, token_fields(), first_token, ExtraElements::refused));
  return Language{std::move(tokens)};
}

// Only schema, id, brand, model and language are required. The schema number is merely read here;
// validate decides whether it is supported.
kv::Result<MachineProfile> from_toml(const toml::table& root) {
  static const std::array<Field<MachineProfile>, 12> fields = {
      KV_FIELD(MachineProfile, schema, true, read_uint<std::uint32_t>),
      KV_FIELD(MachineProfile, id, true, read_text),
      KV_FIELD(MachineProfile, brand, true, read_text),
      KV_FIELD(MachineProfile, model, true, read_text),
      KV_FIELD(MachineProfile, verification, false, read_verification),
      KV_FIELD(MachineProfile, detect, false, read_detect),
      KV_FIELD(MachineProfile, transport, false, read_transport),
      KV_FIELD(MachineProfile, media, false, read_media),
      KV_FIELD(MachineProfile, limits, false, read_limits),
      KV_FIELD(MachineProfile, language, true, read_language),
      KV_FIELD(MachineProfile, defaults, false, read_defaults),
      KV_FIELD(MachineProfile, capabilities, false, read_capabilities),
  };
  // The empty path makes nested paths start at the key itself, as in "language.header".
  return read_record(root, Path{}, fields);
}

}  // namespace

kv::Result<MachineProfile> read_profile(std::string_view text) {
  toml::table root;
  // Syntax errors arrive as exceptions and are turned into a failed result here, so callers handle
  // malformed TOML and wrong values the same way.
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    std::string msg = "not a TOML text: ";
    msg += e.description();
    if (e.source().begin) msg += " (line " + std::to_string(e.source().begin.line) + ")";
    return kv::fail(std::move(msg));
  }
  return from_toml(root);
}

std::string default_coord_separator() { return ","; }

// Tests for Gcode alone, so a further alternative in Language would be reported as hpgl until this
// is extended.
LanguageKind language_kind(const Language& language) {
  return std::holds_alternative<Gcode>(language) ? LanguageKind::gcode : LanguageKind::hpgl;
}

// Null for a gcode profile, which is how validate and default_head tell the two kinds apart. The
// pointer refers into the profile and is valid only while that profile and its language stay in
// place.
const HpglTokens* hpgl_tokens(const MachineProfile& profile) {
  return std::get_if<HpglTokens>(&profile.language);
}

std::string_view word(VerifiedStatus v) {
  return v == VerifiedStatus::hardware ? "hardware" : "unverified";
}

// The switch has no default, which lets compilers warn when an enumerator is added without a
// spelling.
std::string_view word(TransportKind v) {
  switch (v) {
    case TransportKind::usb: return "usb";
    case TransportKind::serial: return "serial";
    case TransportKind::queue: return "queue";
    case TransportKind::wifi: return "wifi";
  }
  // Reached only by a value outside the four enumerators; the function still has to return
  // something.
  return "usb";
}

// The argument is unnamed because the enumeration's spelling table has a single entry; a second
// protocol would need a real choice here.
std::string_view word(PncProtocol) { return "skycut_marker"; }

std::string_view word(LanguageKind v) { return v == LanguageKind::hpgl ? "hpgl" : "gcode"; }

}  // namespace profile
