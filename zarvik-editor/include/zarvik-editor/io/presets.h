#pragma once
// Files tuned for other cutting programs: the SVG or DXF writer with fixed
// settings, with the label, extension and note the "Export for" menu shows.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/svg_export.h"

namespace exports {

enum class PresetStatus { Documented, Unverified };

struct ExportPreset {
  std::string_view id;
  std::string_view label;
  std::string_view ext;
  PresetStatus status = PresetStatus::Unverified;
  std::string_view note;
  std::variant<SvgWriteOptions, DxfUnits> writer;
};

std::span<const ExportPreset> export_presets();
// The table as the engine answers it: [{id, label, ext, status, note}, ...].
std::string export_presets_json();
kv::Result<std::string> to_preset(const model::Document& doc, const std::vector<std::uint64_t>& ids,
                                  std::string_view preset_id);

}  // namespace exports
