#pragma once
// The engine's two ways in for SVG text: a file opened as the project's new
// content, and a fragment (a trace result, a library item) added to the
// active artboard.
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_budget.h"

namespace imports {

// loadSvg: with `fit_artboard` off the artboard keeps its size. An import a
// cap of the reader cut short leaves its note beside the project.
kv::Result<Imported> load_svg(editor::Editor& ed, std::string_view text, double dpi, bool fit_artboard,
                    const std::optional<std::string>& file_name);
// loadDxf.
kv::Result<Imported> load_dxf(editor::Editor& ed, std::string_view text, const std::optional<std::string>& file_name);
// importSvgFragment: `origin` is the record's JSON text; the new objects
// get it. History is the caller's. It reads within the same budget as a
// file's import; one cut short keeps what it read and leaves the same note
// (a whole one clears it), so the engine that holds every open tab's work
// never takes more than one import may.
kv::Result<Imported> import_svg_fragment(editor::Editor& ed, std::string_view text, std::string_view origin);

}  // namespace imports
