#include "zarvik-core/model/project.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace model {
namespace {

// Unicode White_Space, the set a "blank" artboard name may consist of.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `i`; an ill-formed one gives U+FFFD, which
// is not white space, so such a name is never taken for blank.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? lead : lead & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += len;
  return c;
}

bool is_blank(std::string_view name) {
  for (std::size_t i = 0; i < name.size();)
    if (!is_white_space(next_code_point(name, i))) return false;
  return true;
}

bool is_zero(double v) { return v == 0.0; }  // -0.0 too; NaN is not

// Older files kept a view rotation per extruded object. The first non-zero
// pair moves into the camera unless the camera was already turned; every
// pair is cleared so that it is never written again.
void move_legacy_rotation(Project& p) {
  std::optional<std::pair<double, double>> found;
  for (auto& sheet : p.sheets)
    for (auto& layer : sheet.doc.layers)
      for (auto& object : layer.objects) {
        if (!object.extrude) continue;
        auto& e = *object.extrude;
        if (!found && !(is_zero(e.legacy_rot_x) && is_zero(e.legacy_rot_y)))
          found = std::pair{e.legacy_rot_x, e.legacy_rot_y};
        e.legacy_rot_x = 0.0;
        e.legacy_rot_y = 0.0;
      }
  if (found && is_zero(p.view.cam_tilt) && is_zero(p.view.cam_turn)) {
    p.view.cam_tilt = found->first;
    p.view.cam_turn = found->second;
    p.view.show_3d = true;
  }
}

// Layers and objects take their ids from the document's one counter, and
// every edit finds its object, or its layer, by id: a file whose object ids
// (or layer ids) repeat, or whose counter lags behind them, would have an
// edit of one object land on another. The first holder of an id keeps it; a
// later one gets a fresh id, and the counter ends past every id in use. At
// the last id the counter stays put (as `Layer::from_object` does) and fresh
// ids are the free ones from 1 up.
// Whether an id repeats among `ids` (sorted here).
bool repeats_in(std::vector<std::uint64_t>& ids) {
  std::sort(ids.begin(), ids.end());
  return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

void make_ids_unique(Document& doc) {
  // Told apart by sorted lists first: a large drawing seldom repeats an id,
  // and a set of its ids costs an allocation per id.
  std::uint64_t largest = 0;
  bool any = false, repeats = false;
  {
    std::vector<std::uint64_t> layers, objects;
    layers.reserve(doc.layers.size());
    for (const auto& layer : doc.layers) {
      layers.push_back(layer.id);
      largest = std::max(largest, layer.id);
      for (const auto& object : layer.objects) {
        objects.push_back(object.id);
        largest = std::max(largest, object.id);
      }
    }
    any = !layers.empty() || !objects.empty();
    repeats = repeats_in(layers) || repeats_in(objects);
  }
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  if (any && doc.next_id <= largest) doc.next_id = largest == kLast ? kLast : largest + 1;
  if (!repeats) return;
  std::unordered_set<std::uint64_t> used;  // layers' and objects' ids alike
  for (const auto& layer : doc.layers) {
    used.insert(layer.id);
    for (const auto& object : layer.objects) used.insert(object.id);
  }
  std::uint64_t low = 1;  // where the search for a free id goes on from
  auto fresh = [&]() {
    if (doc.next_id != kLast) return doc.next_id++;
    while (used.count(low)) ++low;
    return low++;
  };
  std::unordered_set<std::uint64_t> layers, objects;
  auto claim = [&](std::unordered_set<std::uint64_t>& seen, std::uint64_t& id) {
    if (seen.insert(id).second) return;
    id = fresh();
    used.insert(id);
    seen.insert(id);
  };
  for (auto& layer : doc.layers) {
    claim(layers, layer.id);
    for (auto& object : layer.objects) claim(objects, object.id);
  }
}

}  // namespace

std::string artboard_name(std::size_t number) { return "Artboard " + std::to_string(number); }

Sheet default_artboard() {
  Sheet s;
  s.name = artboard_name(1);
  s.doc.width = 1000.0;
  s.doc.height = 800.0;
  s.doc.background = kWhite;
  s.doc.next_id = 1;
  return s;
}

Layer& Layer::from_object(Document& doc, Object object) {
  Layer layer;
  layer.id = doc.next_id;
  if (doc.next_id != std::numeric_limits<std::uint64_t>::max()) ++doc.next_id;
  layer.name = object.name;
  layer.objects.push_back(std::move(object));
  doc.layers.push_back(std::move(layer));
  return doc.layers.back();
}

Project Project::from_document(Document doc) {
  Project p;
  p.korvantile = kFormatVersion;
  p.active = 0;
  p.sheets.push_back(Sheet{artboard_name(1), std::move(doc)});
  return p;
}

void Project::normalize() {
  move_legacy_rotation(*this);
  if (sheets.empty()) sheets.push_back(default_artboard());
  if (active >= sheets.size()) active = 0;
  for (auto& sheet : sheets) make_ids_unique(sheet.doc);
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (is_blank(sheets[i].name)) sheets[i].name = artboard_name(i + 1);
  view.normalize();
  settings.normalize();
  korvantile = kFormatVersion;
}

}  // namespace model
