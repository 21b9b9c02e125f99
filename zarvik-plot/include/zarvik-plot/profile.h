#pragma once
// Machine profiles: the record read from a profile's TOML text, the checks a
// profile must pass before jobs trust it, the read-only catalogue built once
// from the built-in texts, and the lookups over it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-plot/options.h"
#include "zarvik-core/model/role.h"

namespace profile {

using zarvik_plot::CutMode;
using zarvik_plot::Rotate;
using zarvik_plot::Units;

enum class VerifiedStatus { hardware, unverified };
enum class TransportKind { usb, serial, queue, wifi };
enum class PncProtocol { skycut_marker };
enum class LanguageKind { hpgl, gcode };

std::string_view word(VerifiedStatus v);
std::string_view word(TransportKind v);
std::string_view word(PncProtocol v);
std::string_view word(LanguageKind v);

struct Verification {
  VerifiedStatus status = VerifiedStatus::unverified;
  std::string note;
};

struct UsbId {
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
};

struct Detect {
  std::vector<UsbId> usb;
  std::vector<std::string> keywords;
  std::optional<std::string> model_query;
  std::optional<std::string> model_reply;
  std::vector<std::string> models;
};

struct Transport {
  TransportKind preferred = TransportKind::usb;
  std::optional<std::uint16_t> port;
  std::optional<std::uint32_t> baud;
};

struct Media {
  std::optional<double> max_width_mm;
  std::optional<double> max_length_mm;
};

struct ValueRange {
  double min = 0.0;
  double max = 0.0;
};

struct Limits {
  std::optional<ValueRange> force;
  std::optional<ValueRange> speed;
};

std::string default_coord_separator();

struct MachineProfile;

// Literal HPGL command templates; placeholders are a name in braces ({x}).
struct HpglTokens {
  std::string header;
  std::string footer;
  std::optional<std::string> home;
  std::string separator;
  std::string move_up;
  bool batch_draws = false;
  std::string move_down;
  std::string coord_separator = default_coord_separator();
  std::optional<std::string> tool_select;
  std::optional<std::string> force;
  std::optional<std::string> speed;
  std::uint8_t pen_cut = 0;
  std::uint8_t pen_draw = 0;

  // Everything wrong with a profile, in a fixed order; empty means valid.
  static std::vector<std::string> validate(const MachineProfile& profile);
};

// A G-code machine carries no command texts: its job takes them from the options.
struct Gcode {};

using Language = std::variant<HpglTokens, Gcode>;

LanguageKind language_kind(const Language& language);

struct ProfileDefaults {
  std::optional<Units> units;
  std::optional<Rotate> rotate;
  std::optional<CutMode> cut_mode;
  std::optional<bool> flip_y;
  std::optional<bool> flip_x;
};

struct Head {
  std::string label;
  std::uint8_t tool = 0;
};

struct Capabilities {
  std::optional<PncProtocol> print_and_cut;
  // A head's position here is its number in documents and options: append only.
  std::vector<Head> heads;
};

struct MachineProfile {
  std::uint32_t schema = 0;
  std::string id;
  std::string brand;
  std::string model;
  Verification verification;
  Detect detect;
  Transport transport;
  Media media;
  Limits limits;
  Language language;
  ProfileDefaults defaults;
  Capabilities capabilities;

  // The brand alone when the model is empty, else brand, blank, model.
  std::string display_name() const;
  // Position of the first head carrying the role's pen (pen_draw for draw,
  // pen_cut otherwise); none for G-code, no heads, or no such head.
  std::optional<std::size_t> default_head(model::Role role) const;
  // A keyword occurs in "product manufacturer", both upper-cased (full Unicode).
  bool matches_keywords(std::string_view product, std::string_view manufacturer) const;
};

// The token set of an HPGL profile, or null for G-code.
const HpglTokens* hpgl_tokens(const MachineProfile& profile);

// --- Reading and validation ---------------------------------------------------

// Parses one TOML text and reads it strictly into a profile (kinds and widths
// only, no validation). The error names the first problem and its place.
kv::Result<MachineProfile> read_profile(std::string_view text);

// A profile for a text that reads and validates; nothing otherwise.
std::optional<MachineProfile> parse_builtin(std::string_view text);

// The texts that parse_builtin accepts, in the given order; the rest drop out silently.
std::vector<MachineProfile> load_catalog(std::span<const std::string_view> texts);

// The eight built-in texts, in catalogue order, byte for byte as stored.
std::span<const std::string_view> builtin_texts();

// Appends one problem per placeholder of the template not among the allowed names.
void check_placeholders(std::vector<std::string>& problems, std::string_view key,
                        std::string_view tmpl, std::span<const std::string_view> allowed);

// Fills {name} placeholders pair by pair, left to right; unknown ones stay.
std::string render_template(std::string_view tmpl,
                            std::span<const std::pair<std::string_view, std::string>> values);

// A template split once into literal text and fields, for emitters that fill
// the same template for every point. Filling with values that hold no braces
// (numbers) gives render_template's text for the same names and values.
struct SplitTemplate {
  struct Piece {
    std::string literal;
    int field = -1;  // index into the names, or -1 for literal text
  };
  std::vector<Piece> pieces;
};
SplitTemplate split_template(std::string_view tmpl, std::span<const std::string_view> names);
void append_filled(std::string& out, const SplitTemplate& tmpl,
                   std::span<const std::string_view> values);

// --- The catalogue ------------------------------------------------------------

// The process-wide catalogue, filled once on first use; read-only afterwards,
// so references into it stay valid for the whole run.
std::span<const MachineProfile> machine_catalog();

// How many times the built-in texts have been loaded (once per process).
int catalog_load_count();

// Exact, byte-for-byte id comparison; no trimming.
const MachineProfile* find_profile(std::string_view id);

// The job's machine: the trimmed profile_id, else the legacy dialect.
kv::Result<const MachineProfile*> resolve_profile(const zarvik_plot::PlotOptions& options);

std::vector<const MachineProfile*> usb_claimants(std::uint16_t vid, std::uint16_t pid);
std::size_t count_usb_claimants(std::uint16_t vid, std::uint16_t pid);
const MachineProfile* first_usb_claimant(std::uint16_t vid, std::uint16_t pid);
const MachineProfile* claimant_for_usb(std::uint16_t vid, std::uint16_t pid,
                                       std::optional<std::string_view> preferred);

struct ModelQuery {
  std::string query;
  std::string reply_prefix;
};
std::optional<ModelQuery> model_query_for_usb(std::uint16_t vid, std::uint16_t pid);

std::optional<std::string> parse_model_reply(std::string_view reply_bytes,
                                             std::string_view prefix);
bool model_matches(const MachineProfile& profile, std::string_view model);
std::vector<const MachineProfile*> model_claimants(std::string_view model);
const MachineProfile* resolve_model(std::string_view model,
                                    std::optional<std::string_view> preferred);

const MachineProfile* match_keywords(std::string_view product, std::string_view manufacturer);

std::vector<std::string> head_labels(std::span<const Head> heads);

// --- The catalogue view for the front end ---------------------------------------

struct CatalogCapabilities {
  std::optional<PncProtocol> print_and_cut;
  std::vector<std::string> heads;
  std::optional<std::uint8_t> default_cut_head;
  std::optional<std::uint8_t> default_draw_head;
  bool end_action_choice = false;
};

// A profile without its detection data and command texts.
struct CatalogEntry {
  std::uint32_t schema = 0;
  std::string id;
  std::string brand;
  std::string model;
  Verification verification;
  Transport transport;
  Media media;
  Limits limits;
  ProfileDefaults defaults;
  CatalogCapabilities capabilities;
  LanguageKind language_kind = LanguageKind::hpgl;

  static CatalogEntry from_profile(const MachineProfile& profile);
};

// Compact JSON: every member written, absent optionals as null.
std::string to_json(const CatalogEntry& entry);
// The answer of the machine_catalog command: an array of entries in catalogue order.
std::string catalog_json(std::span<const MachineProfile> catalog);

}  // namespace profile
