#pragma once
// The node tool's edits of an object's anchors and handles, in the object's
// own frame. A primitive is first turned into its path; unknown ids and
// indices out of range do nothing.
#include <cstdint>
#include <optional>
#include <string_view>

#include "zarvik-core/model/project.h"

namespace edit {

enum class End { First, Last };
// "first" is the first end, any other text the last.
End end_from_text(std::string_view text);

// The anchor's existing handles move with it.
void move_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, double x,
                 double y);
// `incoming` picks the handle; with `mirror` the other one is put at the
// point reflected through the anchor.
void move_handle(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, bool incoming,
                 double x, double y, bool mirror);
void set_anchor_smooth(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor,
                       bool smooth);
// The new anchor's index; none when nothing was inserted.
std::optional<std::uint32_t> insert_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath,
                                           std::uint32_t segment);
void delete_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor);
void break_at(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor);
void join_endpoints(model::Document& doc, std::uint64_t id, std::uint32_t subpath_a, End end_a,
                    std::uint32_t subpath_b, End end_b);
void reverse_path(model::Document& doc, std::uint64_t id);
void reverse_subpath(model::Document& doc, std::uint64_t id, std::uint32_t subpath);
void toggle_closed(model::Document& doc, std::uint64_t id, std::uint32_t subpath);
// Both handles on one line through the anchor; `equal` also gives them the
// mean of their lengths.
void align_handles(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, bool equal);

}  // namespace edit
