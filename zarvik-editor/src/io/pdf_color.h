#pragma once
// PDF colour spaces and functions, reduced to opaque RGB bytes.
#include <optional>
#include <vector>

#include "pdf_objects.h"
#include "zarvik-core/model/geometry.h"

namespace imports {

// Components a space takes (Pattern: 0).
int component_count(const PdfFile& file, const PdfValue& space, int depth = 0);
// The colour a freshly set space starts with (none for Pattern).
std::vector<double> initial_components(const PdfFile& file, const PdfValue& space);
std::optional<model::Color> to_rgb(const PdfFile& file, const PdfValue& space,
                                   const std::vector<double>& comps, int depth = 0);
// A pattern's colour: a shading pattern's middle colour, else mid grey.
model::Color pattern_color(const PdfFile& file, const PdfValue& pattern);
// A function (or array of functions); no value for type 1 and unknown ones.
std::optional<std::vector<double>> eval_function(const PdfFile& file, const PdfValue& fn,
                                                 const std::vector<double>& in);

// The family name of a space ("DeviceRGB", "Indexed" ...).
std::string family(const PdfFile& file, const PdfValue& space);

}  // namespace imports
