#pragma once
// The records the editor's queries answer with, as the JSON text that
// crosses to the front end (camelCase keys; project-file records inside
// keep their own keys; optional fields left out when empty).
#include <cstddef>
#include <string>
#include <vector>

#include "zarvik-core/model/journal.h"
#include "zarvik-core/model/object.h"

namespace editor {

// [{"anchors":[{"point":[x,y],"handleIn":[x,y],"handleOut":[x,y]}],"closed":b}]
std::string nodes_json(const std::vector<model::SubPath>& subpaths);
// The same nodes as numbers, for paths of tens of thousands of anchors: per
// subpath its anchor count and closed flag (1 or 0), then per anchor
// `kPackedAnchor` numbers: x, y, which handles it has (1 in, 2 out, added),
// the in handle's x, y and the out handle's x, y (0 where it has none).
inline constexpr std::size_t kPackedAnchor = 7;
std::vector<double> nodes_packed(const std::vector<model::SubPath>& subpaths);
std::string text_meta_json(const model::TextMeta& meta);
std::string origin_json(const model::Origin& origin);
// {"enabled","entries","edits","undos","sessions","activeMs","firstAt"?,
//  "lastAt"?,"originCounts":{label:n},"frames","verification":{"ok","brokenAt"?}}
std::string journal_summary_json(const journal::Summary& summary);

}  // namespace editor
