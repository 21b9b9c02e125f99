/*
 * Builds a project's process record as one HTML string, from the artboards as they stand and the
 * journal of how they were worked on. process_report first tallies the objects by kind, label and
 * outside file, then appends the page section by section to a single string, so the tallies must
 * be complete before any markup uses them. An object's origin and a journal entry's label both
 * lead to the same Kind, which picks the wording and the colour class. The small helpers return
 * plain text unless they build an element themselves, and text from the project or the journal
 * goes through escape where it joins the page. Times are formatted in UTC by way of utc().
 */
#include "zarvik-editor/editor/report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <variant>

namespace report {
namespace {

using model::EntryKind;

// Origin kinds in the order the report lists them.
enum Kind { Drawn, Text, Traced, Imported, Library, Image, Unrecorded, KindCount };
// Indexed by Kind, so the order must follow the enum. The array size comes from KindCount, but a
// list that is too short still compiles and leaves empty names at the end. The names also form the
// "k-" classes in kStyle.
constexpr std::array<std::string_view, KindCount> kKindClass = {"drawn",   "text",  "traced",    "imported",
                                                                "library", "image", "unrecorded"};
// Indexed by Kind like kKindClass. These go into the page without escaping, so a label with markup
// characters would need it added where it is used. source_of also uses some of them as the "Used
// as" text, which makes them part of a Source's identity.
constexpr std::array<std::string_view, KindCount> kKindLabel = {
    "Drawn here",       "Typed text",     "Traced from an image", "Imported from a file",
    "From the Korvantile library", "Embedded image", "Unrecorded"};

// The cases are positions in the origin variant, not Kind values: position 2 is Imported, while 2
// in the enum is Traced. Reordering the variant's alternatives would therefore misfile objects
// here without a compile error. An absent origin gives Unrecorded, and a position past 4 counts as
// Image.
Kind kind_of(const std::optional<model::Origin>& origin) {
  if (!origin) return Unrecorded;
  switch (origin->value.index()) {
    case 0: return Drawn;
    case 1: return Text;
    case 2: return Imported;
    case 3: return Traced;
    case 4: return Library;
    default: return Image;
  }
}

// Gives a label the Kind that kind_of gives an origin. Drawn and imported labels carry a detail
// after the colon, so they are matched by prefix and the others by the whole word. An unknown
// label falls back to Unrecorded instead of failing.
Kind kind_of_label(std::string_view label) {
  if (label.starts_with("drawn:")) return Drawn;
  if (label.starts_with("imported:")) return Imported;
  if (label == "text") return Text;
  if (label == "traced") return Traced;
  if (label == "library") return Library;
  if (label == "image") return Image;
  return Unrecorded;
}

// One outside file an object came from.
struct Source {
  // The three fields together identify a source, so one file used in two ways makes two map
  // entries. A missing name or digest stays distinct from an empty one.
  std::string used_as;
  std::optional<std::string> name;
  std::optional<std::string> digest;
  // Ties references to the fields, so comparing copies no strings. The order sorts the "Outside
  // files" table by use, then name, then digest, and an absent value sorts before a present one.
  auto key() const { return std::tie(used_as, name, digest); }
  bool operator<(const Source& o) const { return key() < o.key(); }
};

// Changes ASCII letters only and leaves other bytes alone, so UTF-8 text stays intact and the
// locale has no effect: "svg" becomes "SVG".
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Yields a source for the four kinds that come from outside, and nothing for a missing origin or
// the other alternatives. It picks by type, so unlike kind_of it does not depend on the variant's
// order.
std::optional<Source> source_of(const std::optional<model::Origin>& origin) {
  if (!origin) return std::nullopt;
  return std::visit(
      [](const auto& k) -> std::optional<Source> {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, model::Origin::Imported>) {
          // A known format is part of the use, so "svg" gives "Imported SVG file" and groups apart
          // from other formats. Without one the general label stands in.
          std::string as = k.format.empty() ? std::string(kKindLabel[Imported]) : "Imported " + upper(k.format) + " file";
          return Source{as, k.source, k.hash};
        } else if constexpr (std::is_same_v<T, model::Origin::Traced>) {
          return Source{std::string(kKindLabel[Traced]), k.source, k.hash};
        } else if constexpr (std::is_same_v<T, model::Origin::Library>) {
          // A library item has its title in the name column, where the other kinds put their
          // source.
          return Source{std::string(kKindLabel[Library]), k.title, k.hash};
        } else if constexpr (std::is_same_v<T, model::Origin::Image>) {
          return Source{std::string(kKindLabel[Image]), k.source, k.hash};
        } else {
          return std::nullopt;
        }
      },
      origin->value);
}

struct Utc {
  long long year;
  unsigned month, day, hour, minute, second;
};

// Splits a time in milliseconds since 1970 into UTC calendar fields without the C library's time
// functions or any time zone state. The input is unsigned, so the day count cannot be negative and
// plain division rounds the right way. Fractions of a second are dropped.
Utc utc(std::uint64_t ms) {
  long long secs = static_cast<long long>(ms / 1000);
  long long days = secs / 86400, rest = secs % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  long long z = days + 719468, era = z / 146097;
  // The calendar repeats every 146097 days, or 400 years, and the sums work inside one such era.
  // Day 0 gives z = 719468, era = 4 and doe = 135080, then yoe = 369.
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Years are counted from 1 March here, which puts the leap day last and lets one formula give
  // the month lengths. For day 0, doy = 306 and mp = 10, so the day is 1 and the month 10 - 9 = 1.
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they need one year more: 369 +
  // 4 * 400 + 1 = 1970 for day 0.
  long long y = yoe + era * 400 + (m <= 2);
  return {y, m, d, static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest % 3600 / 60),
          static_cast<unsigned>(rest % 60)};
}

// Also serves to compare days: process_report treats two times as the same day when these texts
// are equal, which means the same UTC day.
std::string date_text(std::uint64_t ms) {
  Utc t = utc(ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", t.year, t.month, t.day);
  return buf;
}

std::string clock_text(std::uint64_t ms) {
  Utc t = utc(ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u UTC", t.hour, t.minute);
  return buf;
}

enum class TimeForm { Date, Time, DateTime };

// The datetime attribute holds the full instant even when the text shows only a date or a clock
// time, and data-f names the form shown. Nothing needs escaping, as the parts are numbers and
// fixed words.
std::string time_el(std::uint64_t ms, TimeForm form) {
  std::string text, f;
  switch (form) {
    case TimeForm::Date: text = date_text(ms), f = "date"; break;
    case TimeForm::Time: text = clock_text(ms), f = "time"; break;
    case TimeForm::DateTime: text = date_text(ms) + " " + clock_text(ms), f = "datetime"; break;
  }
  return "<time datetime=\"" + iso_utc(ms) + "\" data-f=\"" + f + "\">" + text + "</time>";
}

// Only 1 takes the singular, so 0 gives "0 edits". It just adds an "s", so the word must form its
// plural that way.
std::string plural(std::uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

std::string was_were(std::uint64_t n) { return n == 1 ? "was" : "were"; }

// A journal entry can point to an artboard that is not in the report's list, so an index past the
// end gets a number counted from one: index 3 gives "Artboard 4". The name comes back unescaped.
std::string artboard_name(const ReportInput& in, std::uint64_t index) {
  if (index < in.artboards.size()) return in.artboards[index].name;
  return "Artboard " + std::to_string(index + 1);
}

std::string_view entry_what(EntryKind kind) {
  switch (kind) {
    case EntryKind::Start: return "Recording started";
    case EntryKind::Edit: return "Edit";
    case EntryKind::Undo: return "Undo";
    case EntryKind::Redo: return "Redo";
    case EntryKind::Stop: return "Recording stopped";
  }
  // Reached only by a value outside the listed kinds. Leaving out a default case lets the compiler
  // warn when a kind is added.
  return "Edit";
}

// The line a label gets in the "Made with" column.
std::string label_line(std::string_view label) {
  switch (kind_of_label(label)) {
    case Drawn: {
      // Skips the six characters of "drawn:", a prefix kind_of_label has already confirmed.
      // "drawn:rounded_rect" becomes "Rounded rect", and a bare "drawn:" gives an empty string.
      // The result is not escaped, so callers must do that.
      std::string tool(label.substr(6));
      std::replace(tool.begin(), tool.end(), '_', ' ');
      if (!tool.empty() && tool[0] >= 'a' && tool[0] <= 'z') tool[0] = static_cast<char>(tool[0] - 'a' + 'A');
      return tool;
    }
    // Nine is the length of "imported:", so "imported:svg" gives "SVG file".
    case Imported: return upper(label.substr(9)) + " file";
    case Text: return "Typed text";
    case Traced: return "Traced from an image";
    case Library: return "From the Korvantile library";
    case Image: return "Embedded image";
    default: return "Unrecorded, made before the app kept origins";
  }
}

std::string key_span(Kind k) { return "<span class=\"key k-" + std::string(kKindClass[k]) + "\"></span>"; }

// The "k-" rules at the end must match the names in kKindClass, since the bar and the table keys
// build their classes from them. A kind without a rule would have no colour.
constexpr std::string_view kStyle = R"(
:root{--ink:#1d1d1b;--muted:#6b6a64;--line:#e4e2da;--paper:#fbfaf6;--good:#006300;--bad:#b42323}
*{box-sizing:border-box}
body{margin:0;background:var(--paper);color:var(--ink);font:15px/1.5 system-ui,sans-serif}
main{max-width:880px;margin:0 auto;padding:40px 20px}
.eyebrow{text-transform:uppercase;letter-spacing:.08em;color:var(--muted);font-size:12px;margin:0}
h1{margin:4px 0 8px;font-size:30px}
h2{margin:36px 0 10px;font-size:20px}
figure{margin:0}
figure img{max-width:100%;border:1px solid var(--line)}
.tiles{display:grid;grid-template-columns:repeat(3,1fr);gap:12px;margin-top:16px}
.tile{border:1px solid var(--line);padding:12px}
.tile b{display:block;font-size:24px}
.tile.wide{grid-column:1/-1}
.good{color:var(--good)}
.bad{color:var(--bad)}
tr.bad td{color:var(--bad)}
.muted{color:var(--muted)}
table{border-collapse:collapse;width:100%}
th,td{text-align:left;padding:4px 8px;border-bottom:1px solid var(--line);vertical-align:top}
code{font-size:13px;word-break:break-all}
.bar{display:flex;height:14px;margin:12px 0}
.bar span{display:block;height:100%}
.key{display:inline-block;width:10px;height:10px;margin-right:6px}
.frames{display:grid;grid-template-columns:repeat(auto-fill,minmax(200px,1fr));gap:12px}
.k-drawn{background:#2a78d6}.k-text{background:#eb6834}.k-traced{background:#1baf7a}
.k-imported{background:#eda100}.k-library{background:#8e6bd6}.k-image{background:#e87ba4}
.k-unrecorded{background:#c3c2b7}
)";

}  // namespace

// Replaces both kinds of quote as well, so the result fits in text and in quoted attributes. Other
// bytes pass through, which keeps UTF-8 whole. Use it once per value: a second pass would turn
// "&lt;" into "&amp;lt;".
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string iso_utc(std::uint64_t ms) {
  Utc t = utc(ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

// Rounds to the nearest minute before choosing the form, so the parts cannot show 60 minutes.
// 29,999 ms is "under a minute", 30,000 ms is "1m", and 3,570,000 ms rounds to 60 minutes and
// reads "1h 00m".
std::string duration_text(std::uint64_t ms) {
  std::uint64_t minutes = (ms + 30000) / 60000;
  if (minutes == 0) return "under a minute";
  if (minutes < 60) return std::to_string(minutes) + "m";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lluh %02llum", static_cast<unsigned long long>(minutes / 60),
                static_cast<unsigned long long>(minutes % 60));
  return buf;
}

// Keeps a small share from reading as none: 1 of 300 rounds to 0 and becomes "<1%", while a true
// zero stays "0%". The early return also prevents division by zero. Shares are rounded one by one
// and need not add up to 100.
std::string percent_text(std::uint64_t part, std::uint64_t total) {
  if (part == 0 || total == 0) return "0%";
  auto rounded = static_cast<std::uint64_t>(100.0 * static_cast<double>(part) / static_cast<double>(total) + 0.5);
  return rounded == 0 ? "<1%" : std::to_string(rounded) + "%";
}

std::string process_report(const ReportInput& in) {
  // Static, so the reference below stays valid when no journal is given. A missing journal then
  // takes the same paths as one without entries.
  static const model::Journal kEmpty;
  const model::Journal& j = in.journal ? *in.journal : kEmpty;
  const auto& entries = j.entries;
  const std::string title = in.title.empty() ? "Untitled" : std::string(in.title);
  // Found once and used twice, for the record check and for marking rows in the full record. It is
  // a position from zero, so it is also the number of entries before the break.
  const std::optional<std::size_t> broken = journal::first_broken(j);

  // Objects now in the piece, by kind, label and outside file.
  std::array<std::uint64_t, KindCount> by_kind{};
  std::map<std::string, std::uint64_t> by_label;
  std::map<Source, std::uint64_t> by_source;
  std::uint64_t objects = 0;
  // Counts what is in the piece now, not what was ever added. An artboard without a document adds
  // nothing.
  for (const auto& board : in.artboards) {
    if (!board.doc) continue;
    for (const auto& layer : board.doc->layers)
      for (const auto& o : layer.objects) {
        ++objects;
        ++by_kind[kind_of(o.origin)];
        ++by_label[journal::origin_label(o.origin)];
        // Only objects with an outside source get in here, while every object counted is in
        // by_kind and by_label.
        if (auto src = source_of(o.origin)) ++by_source[*src];
      }
  }
  // Counts how often the entries name each label, which is history and not a number of objects. It
  // is kept apart from by_label because a label can appear in one and not in the other.
  std::map<std::string, std::uint64_t> origin_counts;
  for (const auto& e : entries)
    for (const auto& label : e.origins) ++origin_counts[label];

  std::uint64_t edits = 0;
  // The comparison adds 1 or 0, so undos and redos neither add to the count nor lower it.
  for (const auto& e : entries) edits += e.kind == EntryKind::Edit;

  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  h += "<title>" + escape(title) + ": process record</title>\n";
  h += "<meta name=\"generator\" content=\"Korvantile" + (in.version.empty() ? "" : " " + escape(in.version)) + "\">\n";
  h += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";

  // Header.
  h += "<header>\n<p class=\"eyebrow\">Process record</p>\n<h1>" + escape(title) + "</h1>\n<p>Kept by Korvantile";
  if (!in.version.empty()) h += " " + escape(in.version);
  h += " as the work was done. Report made " + time_el(in.now_ms, TimeForm::DateTime) + ".</p>\n</header>\n";

  // Lead: cover and tiles.
  h += "<section class=\"lead\">\n";
  // The cover is shown only if it is an image data URL with a base64 marker. Anything else, such
  // as an ordinary web address, leaves the figure out and the report goes on without it.
  if (in.cover && in.cover->size() >= 11 && in.cover->starts_with("data:image/") &&
      in.cover->find(";base64,") != std::string_view::npos) {
    h += "<figure><img src=\"" + escape(*in.cover) +
         "\" alt=\"The piece as it stood when this report was made\"><figcaption>As it stood when this report was "
         "made.</figcaption></figure>\n";
  }
  h += "<div class=\"tiles\">\n";
  h += "<div class=\"tile\"><b>" + std::to_string(edits) + "</b>Edits</div>\n";
  h += "<div class=\"tile\"><b>" + duration_text(journal::active_ms(entries)) + "</b>Time editing</div>\n";
  h += "<div class=\"tile\"><b>" + std::to_string(journal::session_count(entries)) + "</b>Sessions</div>\n";
  h += "<div class=\"tile wide\"><b>";
  // Must come first, as front() and back() are undefined on an empty journal. Work within a single
  // UTC day then shows one date instead of a range.
  if (entries.empty()) {
    h += "Nothing yet";
  } else if (date_text(entries.front().at) == date_text(entries.back().at)) {
    h += time_el(entries.front().at, TimeForm::Date);
  } else {
    h += time_el(entries.front().at, TimeForm::Date) + " to " + time_el(entries.back().at, TimeForm::Date);
  }
  h += "</b>Recorded</div>\n</div>\n</section>\n";

  // Record check.
  h += "<section>\n<h2>Record check</h2>\n<p>";
  if (!broken) {
    h += "<span class=\"good\" aria-hidden=\"true\">&#10003;</span> <b>Intact.</b> All " +
         std::to_string(entries.size()) + " entries check out.";
  } else {
    std::string at = std::to_string(*broken);
    h += "<span class=\"bad\" aria-hidden=\"true\">&#10007;</span> <b>Damaged from entry " + at + ".</b> The " + at +
         " entries before it check out; from there on, something in the file was changed after the app wrote it, "
         "or the file was damaged.";
  }
  h += "</p>\n<p>Each entry carries a SHA-256 hash that folds in the hash of the entry before it, so an entry cannot "
       "be removed, reordered or edited without every hash after it failing to match. The app recomputed the whole "
       "chain to make this report.</p>\n";
  // An empty journal has no last entry to take a hash from.
  if (!entries.empty())
    h += "<p>Latest hash, which matches the record saved in the design file: <code>" + escape(entries.back().hash) +
         "</code></p>\n";
  h += "</section>\n";

  // How it was made.
  std::uint64_t outside = by_kind[Traced] + by_kind[Imported] + by_kind[Library] + by_kind[Image];
  h += "<section>\n<h2>How it was made</h2>\n";
  // Beyond sparing an empty table, this means the shares below are worked out for at least one
  // object.
  if (objects == 0) {
    h += "<p>The artboards are empty.</p>\n";
  } else {
    h += "<p>Of the " + plural(objects, "object") + " in the piece";
    if (in.artboards.size() > 1) h += " across " + std::to_string(in.artboards.size()) + " artboards";
    h += ", " + std::to_string(by_kind[Drawn]) + " " + was_were(by_kind[Drawn]) + " drawn here (" +
         percent_text(by_kind[Drawn], objects) + ").";
    if (outside == 0) {
      h += " Nothing in it came from an outside file.";
    } else {
      // Leaves out used_as so that a file is counted once however it was used. A photo both traced
      // and embedded, with the same name and digest, has two rows in by_source but one here.
      // Sources with neither name nor digest all fall together as one.
      std::set<std::tuple<std::optional<std::string>, std::optional<std::string>>> files;
      for (const auto& [src, n] : by_source) files.insert({src.name, src.digest});
      h += " " + std::to_string(outside) + " came from " +
           (files.size() == 1 ? std::string("an outside file") : std::to_string(files.size()) + " outside files") +
           ", listed below.";
    }
    if (by_kind[Unrecorded] > 0) {
      std::uint64_t n = by_kind[Unrecorded];
      h += " " + std::to_string(n) + " " + was_were(n) + " made before the app kept origins, so where " +
           (n == 1 ? "it" : "they") + " came from is not known.";
    }
    h += "</p>\n<div class=\"bar\" role=\"img\" aria-label=\"Objects by how they were made\">";
    for (int k = 0; k < KindCount; ++k) {
      if (by_kind[k] == 0) continue;
      // The raw count works as the width, because flex-grow shares the space in proportion: 3
      // drawn and 1 typed object fill three quarters and one quarter. No percentages have to add
      // up.
      h += "<span class=\"k-" + std::string(kKindClass[k]) + "\" style=\"flex-grow:" + std::to_string(by_kind[k]) +
           "\" title=\"" + std::string(kKindLabel[k]) + ": " + std::to_string(by_kind[k]) + " (" +
           percent_text(by_kind[k], objects) + ")\"></span>";
    }
    h += "</div>\n";
    // Joins both sets of labels, since an object may have been deleted after its edit, or may have
    // been there before recording began. The set's sorting also puts labels with the same prefix
    // next to each other, which the group headings below rely on.
    std::set<std::string> labels;
    for (const auto& [label, n] : by_label) labels.insert(label);
    for (const auto& [label, n] : origin_counts) labels.insert(label);
    h += "<table>\n<thead><tr><th>Made with</th><th>Objects in the piece</th><th>Edits that added some</th></tr></thead>"
         "\n<tbody>\n";
    bool drawn_head = false, imported_head = false;
    for (const auto& label : labels) {
      Kind k = kind_of_label(label);
      auto count = [&](const std::map<std::string, std::uint64_t>& m) {
        // Looks the label up without inserting it, and a label found in only one of the two maps
        // shows 0 for the other.
        auto it = m.find(label);
        return std::to_string(it == m.end() ? 0 : it->second);
      };
      // Includes the end of the row, so both branches below only open the row and write its first
      // cell.
      std::string cells = "<td>" + count(by_label) + "</td><td>" + count(origin_counts) + "</td></tr>\n";
      if (k == Drawn || k == Imported) {
        // A reference, so that setting it below marks the right group as headed. The heading is
        // written at the first label of the group, and the sorted labels keep the rest of the
        // group beneath it.
        bool& head = k == Drawn ? drawn_head : imported_head;
        if (!head) {
          h += "<tr class=\"group\"><th colspan=\"3\">" + key_span(k) + std::string(kKindLabel[k]) + "</th></tr>\n";
          head = true;
        }
        h += "<tr><td>" + escape(label_line(label)) + "</td>" + cells;
      } else {
        h += "<tr><td>" + key_span(k) + escape(label_line(label)) + "</td>" + cells;
      }
    }
    h += "</tbody>\n</table>\n";
  }
  h += "</section>\n";

  // Outside files.
  bool known = std::any_of(by_source.begin(), by_source.end(),
                           [](const auto& s) { return s.first.name || s.first.digest; });
  // One source with a name or a digest is enough to show the table. Sources with neither are then
  // listed too, marked as not recorded.
  if (known) {
    h += "<section>\n<h2>Outside files</h2>\n<p>Everything below came into the piece from a file made elsewhere. The "
         "digest identifies the exact file: run <code>shasum -a 256 \"file name\"</code> on a Mac or Linux, or "
         "<code>certutil -hashfile \"file name\" SHA256</code> on Windows, and compare.</p>\n";
    h += "<table>\n<thead><tr><th>File</th><th>Used as</th><th>Objects</th><th>SHA-256</th></tr></thead>\n<tbody>\n";
    for (const auto& [src, n] : by_source) {
      h += "<tr><td>" + (src.name ? escape(*src.name) : "<span class=\"muted\">Not recorded</span>") + "</td><td>" +
           escape(src.used_as) + "</td><td>" + std::to_string(n) + "</td><td>" +
           (src.digest ? "<code>" + escape(*src.digest) + "</code>" : "<span class=\"muted\">Not recorded</span>") +
           "</td></tr>\n";
    }
    h += "</tbody>\n</table>\n</section>\n";
  }

  // How it took shape.
  h += "<section>\n<h2>How it took shape</h2>\n";
  if (j.frames.empty()) {
    h += "<p>No pictures were taken. The app adds one when recording starts and stops, and as the work goes on.</p>\n";
  } else {
    h += "<p>Pictures the app took while recording: when recording started and stopped, and at even steps through the "
         "work in between.</p>\n<div class=\"frames\">\n";
    std::uint64_t stale = 0;
    for (const auto& f : j.frames) {
      // A picture is used only if its seq is a position in the journal and the doc of that entry
      // equals the picture's own record of it. The range test must come first, since the second
      // test and the code below index with seq. Pictures that fail are counted and reported after
      // the grid.
      if (f.seq >= entries.size() || entries[f.seq].doc != f.entry) {
        ++stale;
        continue;
      }
      const auto& e = entries[f.seq];
      std::string caption;
      if (e.kind == EntryKind::Start) {
        caption = "Recording started";
      } else if (e.kind == EntryKind::Stop) {
        caption = "Recording stopped";
      } else {
        std::uint64_t n = 0;
        // Counts edits up to and including the picture's entry. For Start, Edit, Edit, Undo with a
        // picture at position 3 the caption is "After 2 edits", as an undo takes nothing away.
        // Each picture counts from the beginning again, so the cost grows with pictures times
        // entries.
        for (std::size_t i = 0; i <= f.seq; ++i) n += entries[i].kind == EntryKind::Edit;
        caption = "After " + plural(n, "edit");
      }
      h += "<figure><img loading=\"lazy\" src=\"" + escape(f.image) + "\" alt=\"" +
           escape(caption + " (" + artboard_name(in, e.sheet) + ")") + "\"><figcaption><b>" + escape(caption) +
           "</b> " + time_el(e.at, TimeForm::DateTime) + "</figcaption></figure>\n";
    }
    h += "</div>\n";
    if (stale > 0)
      h += "<p class=\"muted\">" + plural(stale, "picture") + " no longer match" + (stale == 1 ? "es" : "") +
           " the record and " + (stale == 1 ? "is" : "are") + " left out.</p>\n";
  }
  h += "</section>\n";

  // When the work happened.
  h += "<section>\n<h2>When the work happened</h2>\n";
  if (!entries.empty()) {
    const auto& first = entries.front();
    h += "<p>Recording began " + time_el(first.at, TimeForm::DateTime) + ", ";
    // Objects present at the first entry were made before recording, so the report says so instead
    // of letting them pass as recorded work.
    h += first.objects == 0 ? std::string("with the artboard empty")
                            : "with " + plural(first.objects, "object") +
                                  " already on the artboard, shown in the first picture";
    h += ".</p>\n";
    h += "<table>\n<thead><tr><th>#</th><th>Date</th><th>From</th><th>To</th><th>Time editing</th><th>Edits</th>"
         "<th>Undos</th></tr></thead>\n<tbody>\n";
    std::size_t begin = 0, number = 0;
    // Runs one step past the last entry so that the final session is closed by the same code as
    // the others.
    for (std::size_t i = 1; i <= entries.size(); ++i) {
      // The end test comes first because entries[i] does not exist there. Time must have moved
      // forward before the difference is taken, so a clock set back does not count as a break. A
      // gap of exactly kSessionGapMs stays in the session. With five entries and a long gap before
      // position 3, the sessions are 0 to 2 and 3 to 4.
      bool ends = i == entries.size() ||
                  (entries[i].at > entries[i - 1].at && entries[i].at - entries[i - 1].at > journal::kSessionGapMs);
      if (!ends) continue;
      // Copies the half-open range from begin to i, so active_ms measures this session alone. It
      // cannot be empty, because begin is less than i whenever a session ends, and front() and
      // back() below depend on that.
      std::vector<model::Entry> session(entries.begin() + static_cast<std::ptrdiff_t>(begin),
                                        entries.begin() + static_cast<std::ptrdiff_t>(i));
      std::uint64_t s_edits = 0, s_undos = 0;
      for (const auto& e : session) s_edits += e.kind == EntryKind::Edit, s_undos += e.kind == EntryKind::Undo;
      h += "<tr><td>" + std::to_string(++number) + "</td><td>" + time_el(session.front().at, TimeForm::Date) +
           "</td><td>" + time_el(session.front().at, TimeForm::Time) + "</td><td>" +
           time_el(session.back().at, TimeForm::Time) + "</td><td>" + duration_text(journal::active_ms(session)) +
           "</td><td>" + std::to_string(s_edits) + "</td><td>" + std::to_string(s_undos) + "</td></tr>\n";
      // The entry after the gap opens the next session, so no entry is dropped or counted twice.
      begin = i;
    }
    h += "</tbody>\n</table>\n<p class=\"muted\">A session is a run of work with no break longer than half an hour. "
         "Time editing leaves out any pause longer than ten minutes.</p>\n";
  }
  h += "<h3>When recording was off</h3>\n";
  bool any_stop = false;
  std::string items;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != EntryKind::Stop) continue;
    any_stop = true;
    const auto& stop = entries[i];
    // Pairs a stop with the first start after it. Two stops with no start between them would each
    // give a line ending at the same start.
    auto start = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(),
                              [](const model::Entry& e) { return e.kind == EntryKind::Start; });
    // Tested before start is read, since end() refers to no entry. The period is left open in the
    // wording.
    if (start == entries.end()) {
      items += "<li>From " + time_el(stop.at, TimeForm::DateTime) +
               " on. Recording has not been switched back on, so later work is not in this record.</li>\n";
      continue;
    }
    items += "<li>From " + time_el(stop.at, TimeForm::DateTime) + " to " + time_el(start->at, TimeForm::DateTime) + ".";
    // Artboards are compared first: a different doc on another artboard would not show that the
    // artwork changed. Only on the same artboard does an equal doc mean the work resumed where it
    // stopped.
    if (start->sheet != stop.sheet) items += " It resumed on a different artboard.";
    else if (start->doc == stop.doc) items += " The artwork was the same when it resumed.";
    else items += " The artwork changed while recording was off.";
    items += "</li>\n";
  }
  h += any_stop ? "<ul>\n" + items + "</ul>\n" : std::string("<p>Recording was never switched off.</p>\n");
  h += "</section>\n";

  // What this record shows.
  h += "<section>\n<h2>What this record shows</h2>\n<ul>\n"
       "<li>It was kept inside the design file by Korvantile, one entry per edit, while the work was done.</li>\n"
       "<li>It shows when the edits happened, how many there were, and where every shape came from: drawn with a "
       "tool, typed, or brought in from a named file.</li>\n"
       "<li>It is evidence of process, not a certificate. No outside service checked or timestamped it, and the times "
       "come from the computer's own clock.</li>\n"
       "<li>It holds counts and digests, never the artwork itself, apart from the pictures above.</li>\n"
       "</ul>\n</section>\n";

  // Full record.
  if (!entries.empty()) {
    // Decides both the heading and the cell in each row, so the columns stay in line. With one
    // artboard the column would repeat the same name.
    bool boards = in.artboards.size() > 1;
    h += "<details>\n<summary>Full record (" + std::to_string(entries.size()) + " entries)</summary>\n<table>\n"
         "<thead><tr><th>#</th><th>When</th><th>What</th>";
    if (boards) h += "<th>Artboard</th>";
    h += "<th>Objects</th><th>Added</th><th>Removed</th><th>Changed</th><th>Made with</th><th>Hash</th></tr></thead>\n"
         "<tbody>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      std::string made;
      // The lines are joined unescaped and the whole string is escaped once when the row is
      // written. An entry without origins leaves the cell empty.
      for (std::size_t k = 0; k < e.origins.size(); ++k) made += (k ? ", " : "") + label_line(e.origins[k]);
      // Every row from the break onward is marked, not just the first: with broken at 4 and six
      // entries, rows 4 and 5. The test goes by position, while the first cell shows the seq
      // stored in the entry.
      h += broken && i >= *broken ? "<tr class=\"bad\">" : "<tr>";
      h += "<td>" + std::to_string(e.seq) + "</td><td>" + time_el(e.at, TimeForm::DateTime) + "</td><td>" +
           std::string(entry_what(e.kind)) + "</td>";
      if (boards) h += "<td>" + escape(artboard_name(in, e.sheet)) + "</td>";
      // Shows the first 12 characters of the hash and keeps the full value in the title attribute.
      // A shorter or empty hash is shown as it is, since substr from 0 stops at the end.
      h += "<td>" + std::to_string(e.objects) + "</td><td>" + std::to_string(e.added) + "</td><td>" +
           std::to_string(e.removed) + "</td><td>" + std::to_string(e.changed) + "</td><td>" + escape(made) +
           "</td><td><code title=\"" + escape(e.hash) + "\">" + escape(e.hash.substr(0, 12)) + "</code></td></tr>\n";
    }
    h += "</tbody>\n</table>\n</details>\n";
  }

  h += "<footer><p class=\"muted\">Times are shown in <span data-tz>UTC</span>.</p></footer>\n";
  h += "</main>\n</body>\n</html>\n";
  return h;
}

}  // namespace report
