#pragma once
// Box templates: typed dimensions turned into the flat net of a box,
// envelope or sleeve, an outline to cut and the fold lines inside it.
// Lengths are CSS pixels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"

namespace cutting {

enum class PackagingKind { TuckEnd, PlayingCard, Sleeve, Tray, LidAndBase, HingedLid, Wedge, Pillow, Envelope };
enum class SealFlap { Pointed, Rounded, Straight };
enum class FoldStyle { Score, Perforate, Ignore };

struct PackagingParams {
  PackagingKind kind = PackagingKind::TuckEnd;
  double length = 0, width = 0, height = 0;
  double tuck = 0, dust = 0, lidHeight = 0;  // 0 or less: the template's default
  double glueTab = 0, thickness = 0, radius = 0, clearance = 0;
  double frontHeight = 0;  // 0: as tall as the other walls
  double angleDeg = 45;
  double facets = 1;
  double curve = 0;
  SealFlap sealFlap = SealFlap::Pointed;
  bool reverse = false, notch = false;
  FoldStyle fold = FoldStyle::Score;
  double perfDash = 0, perfGap = 0;
};

struct PackagingPiecePreview {
  std::string name;
  std::string cut;   // path data of the outline (and lock slits)
  std::string fold;  // path data of the fold lines
};

struct PackagingPreview {
  double width = 0, height = 0;
  std::vector<PackagingPiecePreview> pieces;
};

struct PackagingPieceIds {
  std::string name;
  std::uint64_t cut = 0, fold = 0;
};

inline constexpr double kPxPerMm = 96 / 25.4;

kv::Result<PackagingParams> read_packaging_params(std::string_view text);

// A refusal is the sentence naming what is wrong.
kv::Result<PackagingPreview> packaging_preview(const PackagingParams& params);
std::string preview_json(const PackagingPreview& preview);

// Per piece a "Cut lines" and a "Fold lines" object, moved by (x, y).
kv::Result<std::vector<PackagingPieceIds>> add_packaging(model::Document& doc, const PackagingParams& params, double x,
                                                         double y);
std::string piece_ids_json(const std::vector<PackagingPieceIds>& ids);

// The dashes of a perforated fold of length `length`: (start, end) along it.
std::vector<std::pair<double, double>> perforation(double length, double dash, double gap);

}  // namespace cutting
