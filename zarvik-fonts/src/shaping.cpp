/*
 * Shapes text with HarfBuzz and collects each glyph's outline at its pen position. A request
 * resolves its face through the registry, opens it or reuses a recently opened one, and shapes
 * line by line while a running count of outline points is held against a limit. Glyph outlines
 * reach the path builder through draw callbacks. The preview function at the end uses similar
 * callbacks that only count points, and refuses a font whose basic Latin glyphs are too large.
 */
#include "zarvik-fonts/shaping.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

#include "zarvik-fonts/registry.h"

namespace zarvik_fonts {
namespace {

// One overload per HarfBuzz type, each dropping a single reference. An object that holds its own
// reference keeps the other alive after these handles are gone.
struct HbDeleter {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};
template <class T>
using Hb = std::unique_ptr<T, HbDeleter>;

// A face opened for shaping and outlines. The blob holds a reference to the
// face data, so the font bytes are shared, never copied.
struct OpenFace {
  // Also the cache key: cached_face compares this pointer, not the font's content.
  SharedFace data;
  std::shared_ptr<hb_font_t> font;
  double upem = 1000;
};

kv::Result<OpenFace> open_face(const SharedFace& data, const std::string& family) {
  // A heap copy of the shared pointer travels with the blob, and the callback deletes it when
  // HarfBuzz drops the blob. The bytes thus outlive every face and font made from them.
  auto* keep = new SharedFace(data);
  Hb<hb_blob_t> blob(hb_blob_create(reinterpret_cast<const char*>(data->bytes.data()),
                                    static_cast<unsigned>(data->bytes.size()), HB_MEMORY_MODE_READONLY, keep,
                                    [](void* p) { delete static_cast<SharedFace*>(p); }));
  const unsigned faces = hb_face_count(blob.get());
  std::string problem;
  if (faces == 0)
    problem = "not an OpenType font";
  else if (data->face_index >= faces)
    problem = "face index " + std::to_string(data->face_index) + " is out of range";
  if (!problem.empty()) return kv::fail("failed to parse font '" + family + "': " + problem);

  Hb<hb_face_t> face(hb_face_create(blob.get(), data->face_index));
  // HarfBuzz hands out an empty face instead of null on failure, so a missing glyph count is the
  // sign to look for.
  if (hb_face_get_glyph_count(face.get()) == 0)
    return kv::fail("failed to parse font '" + family + "': the face has no glyphs");
  hb_face_make_immutable(face.get());
  hb_font_t* raw = hb_font_create(face.get());
  // hb_font_create reports failure with the shared empty font, not with null.
  if (raw == hb_font_get_empty()) return kv::fail("failed to load font '" + family + "' for shaping");
  hb_ot_font_set_funcs(raw);
  // At a scale of one em per em the shaper and the outlines speak font units.
  const unsigned upem = hb_face_get_upem(face.get());
  hb_font_set_scale(raw, static_cast<int>(upem), static_cast<int>(upem));
  // Immutable because the cache hands the same font to several callers, possibly on different
  // threads.
  hb_font_make_immutable(raw);
  // The font keeps its own reference to the face, so `face` may go out of scope here. The fallback
  // keeps a zero em from becoming a divisor.
  return OpenFace{data, std::shared_ptr<hb_font_t>(raw, hb_font_destroy), upem == 0 ? 1000.0 : double(upem)};
}

// Opening a face builds the shaper's tables; recent faces are kept open.
kv::Result<OpenFace> cached_face(const SharedFace& data, const std::string& family) {
  static std::mutex mutex;
  static std::vector<OpenFace> recent;  // most recent last
  constexpr std::size_t kKept = 8;
  {
    std::lock_guard lock(mutex);
    // A hit returns a copy holding shared pointers, so it stays usable after its entry is dropped.
    // Hits do not move an entry: the one opened longest ago leaves first.
    for (const OpenFace& f : recent)
      if (f.data == data) return f;
  }
  // Opened without the lock, so a slow font does not block others. Two threads may then open the
  // same face and take two of the eight places.
  KV_TRY(OpenFace opened, open_face(data, family));
  std::lock_guard lock(mutex);
  if (recent.size() >= kKept) recent.erase(recent.begin());
  recent.push_back(opened);
  return opened;
}

hb_draw_funcs_t* draw_funcs() {
  // Built once, on first use, and never freed. The callbacks cast their data pointer to
  // GlyphPathBuilder, so no other type may be passed with these functions.
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        f, [](hb_draw_funcs_t*, void* b, hb_draw_state_t*, float x, float y, void*) {
          static_cast<GlyphPathBuilder*>(b)->move_to(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        f, [](hb_draw_funcs_t*, void* b, hb_draw_state_t*, float x, float y, void*) {
          static_cast<GlyphPathBuilder*>(b)->line_to(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(
        f, [](hb_draw_funcs_t*, void* b, hb_draw_state_t*, float x1, float y1, float x, float y, void*) {
          static_cast<GlyphPathBuilder*>(b)->quad_to(x1, y1, x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        f, [](hb_draw_funcs_t*, void* b, hb_draw_state_t*, float x1, float y1, float x2, float y2, float x, float y,
              void*) { static_cast<GlyphPathBuilder*>(b)->cubic_to(x1, y1, x2, y2, x, y); },
        nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(
        f, [](hb_draw_funcs_t*, void* b, hb_draw_state_t*, void*) { static_cast<GlyphPathBuilder*>(b)->close(); },
        nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
bool starts_char(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t char_count(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), starts_char));
}

// The tangent grows without bound towards 90 degrees, hence the limit of 60, about 1.73. A slant
// of 12 gives about 0.21.
double skew_of(double slant) {
  if (!std::isfinite(slant)) return 0;
  return std::tan(std::clamp(slant, -60.0, 60.0) * std::numbers::pi / 180.0);
}

kv::Result<OpenFace> face_for(const ShapeParams& params) {
  KV_TRY(SharedFace data, resolve_face(params.family, params.weight, params.italic));
  return cached_face(data, params.family);
}

// `spent`: the outline points of the request so far, lines before this one included.
kv::Result<ShapedLine> shape_with(const OpenFace& face, std::string_view line, const ShapeParams& params,
                                  std::size_t& spent) {
  Hb<hb_buffer_t> buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
  // Script, direction and language are derived from the text; hb_shape needs a direction to be
  // set.
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(face.font.get(), buffer.get(), nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

  // Font units to output units: size 20 on an em of 1000 gives 0.02.
  const double scale = params.size / face.upem;
  const double w = std::isfinite(params.width_factor) && params.width_factor > 0 ? params.width_factor : 1.0;
  const double skew = skew_of(params.slant);
  // Tracking, like kerning, is in thousandths of the font size: 50 at size 20 adds 1 unit.
  const double tracking = params.tracking * params.size / 1000.0;

  // Character index of each byte offset, for kerning by cluster.
  std::vector<std::uint32_t> char_before;
  // HarfBuzz reports clusters as byte offsets, while kerning is listed per character. For a
  // two-byte letter followed by "a", offset 0 maps to 0 and offset 2 to 1.
  if (!params.kerning.empty()) {
    char_before.resize(line.size() + 1);
    std::uint32_t n = 0;
    for (std::size_t b = 0; b < line.size(); ++b) {
      char_before[b] = n;
      if (starts_char(line[b])) ++n;
    }
    char_before[line.size()] = n;
  }

  ShapedLine out;
  out.glyphs.reserve(count);
  double pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    const hb_glyph_position_t& pos = positions[i];
    // The width factor stretches the font's advance but not the tracking: 500 units at scale 0.02
    // and factor 1.5 with tracking 1 give 16.
    double advance = pos.x_advance * scale * w + tracking;
    if (!params.kerning.empty()) {
      const std::uint32_t j = char_before[std::min<std::size_t>(infos[i].cluster, line.size())];
      // Characters beyond the end of the list get no kerning. A ligature uses the entry of its
      // cluster's first character.
      if (j < params.kerning.size()) advance += params.kerning[j] * params.size / 1000.0;
    }
    // Font units point up and the outline's y points down, so the vertical offset is negated.
    GlyphPathBuilder builder{{}, pen + pos.x_offset * scale * w, -(pos.y_offset * scale), scale, w, skew};
    hb_font_get_glyph_shape(face.font.get(), infos[i].codepoint, draw_funcs(), &builder);
    // Two limits apply: `over` reports a single glyph that is too large, while `spent` adds up the
    // whole request.
    if (builder.over) return kv::fail(font_outlines_too_large);
    spent += builder.points;
    if (spent > max_text_points) return kv::fail(outlines_too_large);
    out.glyphs.push_back(ShapedGlyph{std::move(builder.path), pen, advance});
    pen += advance;
  }
  // The width includes the tracking and kerning after the last glyph.
  out.width = pen;
  return out;
}

}  // namespace

ShapeParams shape_params(const TextReq& req) {
  // The request gives width in percent, so 100 becomes a factor of 1. The values are positional
  // and must follow the field order of ShapeParams.
  return ShapeParams{req.family, req.kerning, req.size, req.tracking, req.width / 100.0,
                     req.slant,  req.weight,  req.italic};
}

// Does not split at line feeds, so callers remove them first; kerning is indexed from this line's
// first character.
kv::Result<ShapedLine> shape_line(std::string_view line, const ShapeParams& params) {
  KV_TRY(OpenFace face, face_for(params));
  std::size_t spent = 0;
  return shape_with(face, line, params, spent);
}

kv::Result<ShapedText> shape_lines(std::string_view text, const ShapeParams& params) {
  // Every line is shaped in the same face: it is found once.
  KV_TRY(OpenFace face, face_for(params));
  ShapedText out;
  std::size_t spent = 0;
  // Only the kerning changes from line to line.
  ShapeParams line_params = params;
  std::size_t position = 0;
  std::size_t begin = 0;
  while (true) {
    // Without another line feed, find returns npos, which the minimum turns into the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view line = text.substr(begin, end - begin);
    const std::size_t n = char_count(line);
    // Each line gets its own slice of the kerning. For "ab", a line feed and "cd" with the list 1
    // to 5, the first line takes 1 and 2, the line feed uses up 3, and the second takes 4 and 5.
    line_params.kerning.assign(n, 0.0);
    for (std::size_t k = 0; k < n && position + k < params.kerning.size(); ++k)
      line_params.kerning[k] = params.kerning[position + k];
    // With the list used up, an empty one spares shape_with the offset table.
    if (position >= params.kerning.size()) line_params.kerning.clear();
    position += n + 1;

    KV_TRY(ShapedLine shaped, shape_with(face, line, line_params, spent));
    if (shaped.width > out.width) out.width = shaped.width;  // NaN never wins
    out.lines.push_back(std::move(shaped));
    // Tested after the line is stored, so empty text gives one empty line and a trailing line feed
    // adds an empty last line.
    if (end == text.size()) break;
    begin = end + 1;
  }
  return out;
}

namespace {

// Counts a glyph's outline points (a close counting one) without building it.
struct PointCount {
  std::size_t points = 0;
};

// Callbacks add the points their segment brings: 1 for a move, line or close, 2 for a quadratic
// and 3 for a cubic. A triangle of one move, two lines and a close counts 4.
void add(void* count, std::size_t n) { static_cast<PointCount*>(count)->points += n; }

hb_draw_funcs_t* count_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        f, [](hb_draw_funcs_t*, void* c, hb_draw_state_t*, float, float, void*) { add(c, 1); }, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        f, [](hb_draw_funcs_t*, void* c, hb_draw_state_t*, float, float, void*) { add(c, 1); }, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(
        f, [](hb_draw_funcs_t*, void* c, hb_draw_state_t*, float, float, float, float, void*) { add(c, 2); },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        f, [](hb_draw_funcs_t*, void* c, hb_draw_state_t*, float, float, float, float, float, float, void*) {
          add(c, 3);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(
        f, [](hb_draw_funcs_t*, void* c, hb_draw_state_t*, void*) { add(c, 1); }, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// Only a counter changes while the glyph is drawn, so even a huge outline takes no memory for a
// path.
bool glyph_within_bound(const OpenFace& face, hb_codepoint_t glyph) {
  PointCount count;
  hb_font_get_glyph_shape(face.font.get(), glyph, count_funcs(), &count);
  return count.points <= max_glyph_points;
}

}  // namespace

kv::Result<std::vector<std::uint8_t>> preview_face_bytes(const std::string& family, std::uint16_t weight,
                                                         bool italic) {
  KV_TRY(SharedFace data, resolve_face(family, weight, italic));
  // Opened apart from the faces kept open for outlines (a font list previews
  // many faces once each); a face the shaper cannot open has no outlines to
  // measure, and its bytes go as they always have.
  auto opened = open_face(data, family);
  if (!opened) return data->bytes;
  const OpenFace& face = *opened;
  // The missing-glyph glyph stands in for every letter the face lacks.
  if (!glyph_within_bound(face, 0)) return kv::fail(font_outlines_too_large);
  // Covers printable ASCII, space to tilde. Letters the font lacks are skipped, as glyph 0 was
  // measured above.
  for (hb_codepoint_t c = 0x20; c < 0x7f; ++c) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(face.font.get(), c, &glyph) && glyph != 0 && !glyph_within_bound(face, glyph))
      return kv::fail(font_outlines_too_large);
  }
  return data->bytes;
}

}  // namespace zarvik_fonts
