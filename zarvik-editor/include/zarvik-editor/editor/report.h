#pragma once
// The process report: one self-contained HTML page telling how a piece was
// made, from its process record and the objects now on its artboards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/model/journal.h"
#include "zarvik-core/model/project.h"

namespace report {

struct Artboard {
  std::string name;
  const model::Document* doc = nullptr;
};

struct ReportInput {
  std::string_view title;    // "Untitled" when empty
  std::string_view version;  // the application's; may be empty
  std::uint64_t now_ms = 0;  // when the report is made
  std::optional<std::string_view> cover;  // a data URL picture, shown when it is one
  const model::Journal* journal = nullptr;
  std::vector<Artboard> artboards;
};

// HTML-escapes & < > " and '.
std::string escape(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ" of a UTC instant in milliseconds.
std::string iso_utc(std::uint64_t ms);
// Rounded to minutes: "under a minute", "42m", "3h 05m".
std::string duration_text(std::uint64_t ms);
// "0%", "<1%" or the rounded whole percentage.
std::string percent_text(std::uint64_t part, std::uint64_t total);

// Never fails: a damaged record is reported, not refused.
std::string process_report(const ReportInput& in);

}  // namespace report
