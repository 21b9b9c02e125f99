// The process-wide catalogue and the lookups over it. Filled once, on first
// use, under a once-only guard; read without locks afterwards.
#include <atomic>

#include "zarvik-plot/text.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-plot/profile.h"

namespace profile {

namespace {

// Incremented by the initializer in builtin_catalog and read through catalog_load_count. It stays
// 0 until the first lookup needs the catalogue, then reads 1. Relaxed order is enough because no
// other data is published through this number.
std::atomic<int> g_load_count{0};

// The vector is not changed once its initializer returns, so the profile pointers handed out by
// the lookups below stay valid until static destruction.
const std::vector<MachineProfile>& builtin_catalog() {
  static const std::vector<MachineProfile> catalog = [] {
    g_load_count.fetch_add(1, std::memory_order_relaxed);
    return load_catalog(builtin_texts());
  }();
  return catalog;
}

bool claims(const MachineProfile& p, std::uint16_t vid, std::uint16_t pid) {
  for (const auto& id : p.detect.usb)
    if (id.vid == vid && id.pid == pid) return true;
  return false;
}

// The preferred profile when it is among the candidates, else the first.
const MachineProfile* prefer(const std::vector<const MachineProfile*>& candidates,
                             std::optional<std::string_view> preferred) {
  if (candidates.empty()) return nullptr;
  // A preferred id that no candidate carries is not an error; the choice then falls to the first
  // candidate, which is the earliest in catalogue order.
  if (preferred)
    for (const auto* p : candidates)
      if (p->id == *preferred) return p;
  return candidates.front();
}

// Folds A to Z only and ignores the locale, so bytes outside ASCII must match exactly.
bool equal_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// A text must both read and validate without a single finding. The reason for a refusal is dropped
// here, so callers learn only that there is no profile.
std::optional<MachineProfile> parse_builtin(std::string_view text) {
  auto read = read_profile(text);
  if (!read) return std::nullopt;
  if (!HpglTokens::validate(*read).empty()) return std::nullopt;
  return std::move(read).value();
}

// Refused texts are skipped and the order of the rest is kept. That order matters: every "first
// match" lookup below is decided by it.
std::vector<MachineProfile> load_catalog(std::span<const std::string_view> texts) {
  std::vector<MachineProfile> out;
  for (auto text : texts)
    if (auto p = parse_builtin(text)) out.push_back(std::move(*p));
  return out;
}

std::span<const MachineProfile> machine_catalog() { return builtin_catalog(); }

int catalog_load_count() { return g_load_count.load(std::memory_order_relaxed); }

// Compares ids exactly, case included. If two profiles shared an id, the earlier one would win.
const MachineProfile* find_profile(std::string_view id) {
  for (const auto& p : machine_catalog())
    if (p.id == id) return &p;
  return nullptr;
}

kv::Result<const MachineProfile*> resolve_profile(const zarvik_plot::PlotOptions& options) {
  if (options.profile_id) {
    const std::string_view chosen = ::unicode::trim(*options.profile_id);
    // A blank id counts as no choice and falls through to the dialect; a non-blank unknown id
    // fails instead, so a job is not quietly sent to another machine.
    if (!chosen.empty()) {
      if (const auto* p = find_profile(chosen)) return p;
      return kv::fail("Unknown machine '" + std::string(chosen) +
                      "'. It may have been added in a newer version.");
    }
  }
  // Without a chosen id the dialect alone picks the profile, so these two ids must exist in the
  // built-in texts and pass validation.
  const std::string_view legacy =
      options.dialect == zarvik_plot::Dialect::skycut ? "skycut-c" : "generic-hpgl";
  if (const auto* p = find_profile(legacy)) return p;
  return kv::fail("The built-in '" + std::string(legacy) + "' machine is missing from this build.");
}

// A profile appears once even if several of its ids match, since claims stops at the first hit.
std::vector<const MachineProfile*> usb_claimants(std::uint16_t vid, std::uint16_t pid) {
  std::vector<const MachineProfile*> out;
  for (const auto& p : machine_catalog())
    if (claims(p, vid, pid)) out.push_back(&p);
  return out;
}

std::size_t count_usb_claimants(std::uint16_t vid, std::uint16_t pid) {
  return usb_claimants(vid, pid).size();
}

const MachineProfile* first_usb_claimant(std::uint16_t vid, std::uint16_t pid) {
  for (const auto& p : machine_catalog())
    if (claims(p, vid, pid)) return &p;
  return nullptr;
}

const MachineProfile* claimant_for_usb(std::uint16_t vid, std::uint16_t pid,
                                       std::optional<std::string_view> preferred) {
  return prefer(usb_claimants(vid, pid), preferred);
}

// Both the query and the reply prefix are needed, so this may come from a later claimant than
// first_usb_claimant returns. If the first claimant has only a query and the second has both, the
// second supplies the pair.
std::optional<ModelQuery> model_query_for_usb(std::uint16_t vid, std::uint16_t pid) {
  for (const auto& p : machine_catalog())
    if (claims(p, vid, pid) && p.detect.model_query && p.detect.model_reply)
      return ModelQuery{*p.detect.model_query, *p.detect.model_reply};
  return std::nullopt;
}

// Takes what follows the first occurrence of the prefix, up to a semicolon or line end. With
// prefix "MODEL:" the reply "MODEL: C24;" gives "C24"; a missing prefix or a blank remainder gives
// nothing.
std::optional<std::string> parse_model_reply(std::string_view reply_bytes,
                                             std::string_view prefix) {
  const std::string text = unicode::decode_lossy(reply_bytes);
  const auto at = text.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(text).substr(at + prefix.size());
  rest = rest.substr(0, rest.find_first_of(";\r\n"));
  rest = ::unicode::trim(rest);
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

bool model_matches(const MachineProfile& profile, std::string_view model) {
  for (const auto& m : profile.detect.models)
    if (equal_ascii_nocase(m, model)) return true;
  return false;
}

std::vector<const MachineProfile*> model_claimants(std::string_view model) {
  std::vector<const MachineProfile*> out;
  for (const auto& p : machine_catalog())
    if (model_matches(p, model)) out.push_back(&p);
  return out;
}

const MachineProfile* resolve_model(std::string_view model,
                                    std::optional<std::string_view> preferred) {
  return prefer(model_claimants(model), preferred);
}

bool MachineProfile::matches_keywords(std::string_view product,
                                      std::string_view manufacturer) const {
  if (detect.keywords.empty()) return false;
  std::string joined(product);
  // The space keeps a keyword from matching across the seam: "CUT" and "TER" do not combine into
  // "CUTTER".
  joined += ' ';
  joined += manufacturer;
  const std::string upper = text::to_upper(joined);
  for (const auto& k : detect.keywords)
    if (upper.find(text::to_upper(k)) != std::string::npos) return true;
  return false;
}

const MachineProfile* match_keywords(std::string_view product, std::string_view manufacturer) {
  for (const auto& p : machine_catalog())
    if (p.matches_keywords(product, manufacturer)) return &p;
  return nullptr;
}

std::string MachineProfile::display_name() const {
  if (model.empty()) return brand;
  return brand + " " + model;
}

// Returns an index into capabilities.heads, not a tool number. With heads on tools 1 and 2 and
// pen_cut 2, a role other than Draw gives index 1. A gcode profile, or a pen that no head carries,
// gives nothing.
std::optional<std::size_t> MachineProfile::default_head(model::Role role) const {
  const HpglTokens* t = hpgl_tokens(*this);
  if (!t) return std::nullopt;
  const std::uint8_t pen = role == model::Role::Draw ? t->pen_draw : t->pen_cut;
  const auto& heads = capabilities.heads;
  for (std::size_t i = 0; i < heads.size(); ++i)
    if (heads[i].tool == pen) return i;
  return std::nullopt;
}

// Labels keep the order of the heads, so an index from default_head also picks the right label.
std::vector<std::string> head_labels(std::span<const Head> heads) {
  std::vector<std::string> out;
  out.reserve(heads.size());
  for (const auto& h : heads) out.push_back(h.label);
  return out;
}

}  // namespace profile
