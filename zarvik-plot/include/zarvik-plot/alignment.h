#pragma once
// The pen-to-blade alignment pattern: a test design laid out in machine
// millimetres and mapped back through the job's placement, so that plotted
// with the same options every tick lands where it is meant to.
#include <string_view>

#include "zarvik-core/model/project.h"
#include "zarvik-core/base/result.h"
#include "zarvik-plot/options.h"

namespace alignment {

enum class AlignmentStage { coarse, fine, check };

// "coarse", "fine" or "check".
kv::Result<AlignmentStage> stage_from_word(std::string_view word);

model::Document build_alignment_pattern(AlignmentStage stage, const zarvik_plot::PlotOptions& options);

}  // namespace alignment
