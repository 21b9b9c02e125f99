#pragma once
// Cut layering: artwork rebuilt as one welded outline per colour, each on a
// layer of its own, for cutting layered vinyl one sheet at a time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"

namespace cutting {

struct MarkOptions {
  std::optional<double> size;
  std::optional<double> margin;
};

struct ChartColor {
  std::string hex;
  std::optional<std::string> name;
};

// The options record as the dialog sends it (CSS pixels).
struct LayerOptions {
  std::string mode = "knockout";  // or "stack"; any other text is knockout
  std::optional<double> gap;
  std::optional<MarkOptions> marks;
  std::vector<ChartColor> chart;
  bool keepOriginals = false;
};

struct LayerEntry {
  std::optional<std::uint64_t> layerId;
  std::optional<std::uint64_t> objectId;
  std::optional<std::uint64_t> marksId;
  bool empty = false;
  std::string color;  // "#rrggbb"
  std::string name;
};

struct LayerReport {
  std::vector<LayerEntry> layers;
  std::vector<std::uint64_t> skipped;
};

kv::Result<LayerOptions> read_layer_options(std::string_view text);
std::string layer_report_json(const LayerReport& report);

// CIE L*a*b* of an sRGB colour under the D65 white.
std::array<double, 3> lab_d65(const model::Color& c);

// The objects (none given: every visible one) layered by colour; see the
// report's fields.
LayerReport layer_by_color(model::Document& doc, const std::vector<std::uint64_t>& ids, const LayerOptions& options);

}  // namespace cutting
