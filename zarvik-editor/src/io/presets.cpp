/*
 * Keeps a fixed table of export presets and serves it as a span, as JSON for display, and as a way
 * to write a document. to_preset looks up an id, reduces the document to the chosen ids and calls
 * the writer that the preset's options belong to.
 */
#include "zarvik-editor/io/presets.h"

#include <array>

#include "zarvik-core/json/json.h"
#include "zarvik-editor/io/export_frame.h"

namespace exports {
namespace {

// The type of the last field decides which writer runs, while the extension is only reported. The
// two must be kept in step by hand.
const std::array<ExportPreset, 4> kPresets{{
    {"cricut-design-space", "Cricut Design Space", "svg", PresetStatus::Unverified,
     "Written at 72 units per inch with the size in inches, which is what users report Design Space expects. "
     "Cricut does not publish this, so check the size Design Space shows when you upload the file.",
     SvgWriteOptions{72, SvgUnit::In, false}},
    {"silhouette-studio-svg", "Silhouette Studio (SVG)", "svg", PresetStatus::Documented,
     "Written at 72 DPI, the setting Silhouette's support pages give for an SVG to keep its size. "
     "Opening an SVG needs Silhouette Studio Designer Edition or above.",
     SvgWriteOptions{72, SvgUnit::In, false}},
    {"silhouette-studio-dxf", "Silhouette Studio (DXF, any edition)", "dxf", PresetStatus::Documented,
     "Opens in every edition of Silhouette Studio, including the free one. Silhouette does not keep the size of "
     "a DXF, so set the size after you open it. Curves are written as short straight segments, and colors and "
     "fills are not included.",
     DxfUnits::Mm},
    {"brother-canvasworkspace", "Brother CanvasWorkspace", "svg", PresetStatus::Unverified,
     "Written at 96 units per inch with the size in inches, which is what users report CanvasWorkspace expects. "
     "Brother does not publish this, so check the size after you import the file.",
     SvgWriteOptions{96, SvgUnit::In, false}},
}};

}  // namespace

// The span views a constant table, so it stays valid for the whole run.
std::span<const ExportPreset> export_presets() { return kPresets; }

std::string export_presets_json() {
  std::string out = "[";
  for (const ExportPreset& p : kPresets) {
    // The opening bracket makes the size 1, so the first entry gets no comma.
    if (out.size() > 1) out += ',';
    // Table text goes through the JSON encoder for its quotes and escapes; the status is one of
    // two fixed words and needs none.
    out += "{\"id\":" + json::to_json_compact(std::string(p.id)) +
           ",\"label\":" + json::to_json_compact(std::string(p.label)) +
           ",\"ext\":" + json::to_json_compact(std::string(p.ext)) + ",\"status\":\"" +
           (p.status == PresetStatus::Documented ? "documented" : "unverified") +
           "\",\"note\":" + json::to_json_compact(std::string(p.note)) + "}";
  }
  return out + "]";
}

kv::Result<std::string> to_preset(const model::Document& doc, const std::vector<std::uint64_t>& ids,
                                  std::string_view preset_id) {
  for (const ExportPreset& p : kPresets) {
    if (p.id != preset_id) continue;
    // Exported only after a match, so an unknown id costs no copy.
    const model::Document target = export_document(doc, ids);
    if (const auto* svg = std::get_if<SvgWriteOptions>(&p.writer)) return write_svg(target, *svg);
    // std::get throws on any other type, so a third kind of writer needs a branch of its own
    // before this line.
    return write_dxf(target, std::get<DxfUnits>(p.writer));
  }
  return kv::fail("Unknown export preset \"" + std::string(preset_id) + "\".");
}

}  // namespace exports
