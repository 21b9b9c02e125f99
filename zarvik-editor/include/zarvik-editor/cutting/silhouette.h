#pragma once
// Silhouette and invert: new outlines built from what the selection paints,
// placed directly below the lowest selected object.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

// Everything the objects enclose or stroke welded into one outline, grown
// by `gap` px (not a number or below 0 counts as 0) with round joins; with
// `blackout` only the outer outlines stay. "Silhouette" (filled) or, with
// `cut_line`, "Cut line" (stroke only). None when nothing was painted.
std::optional<std::uint64_t> silhouette_selection(model::Document& doc, const std::vector<std::uint64_t>& ids,
                                                  bool keep_originals, bool blackout, double gap, bool cut_line);

struct InvertRefusal {
  std::string sentence;
};

// The negative of the objects' ink as "Inverted": inside the artwork
// ("shape", closing breaks narrower than `value`), out to a border `value`
// px wide ("border"), or out to the artboard (any other mode). With
// `white_as_paper` white ink clears what lies under it. A refusal carries
// the sentence the panel shows.
std::variant<std::uint64_t, InvertRefusal> invert_selection(model::Document& doc,
                                                            const std::vector<std::uint64_t>& ids,
                                                            bool keep_originals, std::string_view mode, double value,
                                                            bool white_as_paper);

}  // namespace cutting
