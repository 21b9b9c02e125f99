#pragma once
// Cut check and fix: what cuts badly in a material (details thinner than
// the blade holds, open paths, stacked duplicates, overlapping fills, nodes
// packed too closely), and the repair of the kinds named.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"

namespace cutting {

struct Profile {
  double minWidth = 0;        // CSS pixels
  double minNodeSpacing = 0;  // CSS pixels
};

// The material's profile, a finite `min_width` above 0 replacing its own;
// "unknown material: <name>" for a name not in the table.
kv::Result<Profile> material_profile(std::string_view material, double min_width);

struct ThinDetail {
  std::uint64_t id = 0;
  std::string part;  // "fill" or "stroke"
  std::vector<std::string> regions;
  std::size_t count = 0;
  bool whole = false;
};
struct OpenPath {
  std::uint64_t id = 0;
  std::size_t open = 0;
  std::vector<std::array<double, 2>> ends;
};
struct Duplicate {
  std::uint64_t id = 0;
  std::uint64_t of = 0;
};
struct Overlap {
  std::vector<std::uint64_t> ids;
  std::string color;
};
struct ColorOverlap {
  std::vector<std::uint64_t> ids;
};
struct DenseNodes {
  std::uint64_t id = 0;
  std::size_t nodes = 0;
  double spacing = 0;
};
using Issue = std::variant<ThinDetail, OpenPath, Duplicate, Overlap, ColorOverlap, DenseNodes>;

struct CutReport {
  std::size_t checked = 0;
  Profile profile;
  std::vector<Issue> issues;
};

struct CutFixed {
  std::vector<std::uint64_t> removed;
  CutReport report;
};

enum class IssueKind { ThinDetail, OpenPath, Duplicate, Overlap, DenseNodes };

kv::Result<std::vector<IssueKind>> read_issue_kinds(std::string_view text);
std::string cut_report_json(const CutReport& report);
std::string cut_fixed_json(const CutFixed& fixed);

// The objects (none given: every visible one) checked against the profile.
CutReport cut_check(const model::Document& doc, const std::vector<std::uint64_t>& ids, const Profile& profile);

// The named kinds repaired (duplicates, overlaps, open paths, dense nodes,
// thin details, in that order), then checked again.
CutFixed cut_fix(model::Document& doc, const std::vector<std::uint64_t>& ids, const Profile& profile,
                 const std::vector<IssueKind>& kinds);

}  // namespace cutting
