#pragma once
// A small TrueType font built in memory whose two glyphs (the missing-glyph
// glyph and "A") are each made of many triangles: a font of outlines as
// heavy as the caller asks, the way a damaged or hostile file can be.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace heavy_font {

using Bytes = std::vector<std::uint8_t>;

inline void u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void u32(Bytes& b, std::uint32_t v) {
  u16(b, v >> 16);
  u16(b, v & 0xffff);
}

// One glyph of `n` identical triangles (at most 21,845: 65,535 points).
inline Bytes triangles_glyph(std::uint16_t n) {
  Bytes g;
  u16(g, n);                                      // contours
  for (std::uint32_t v : {100u, 0u, 500u, 600u}) u16(g, v);  // bounds
  for (std::uint32_t k = 0; k < n; ++k) u16(g, 3 * k + 2);   // last point of each contour
  u16(g, 0);                                      // no instructions
  g.insert(g.end(), std::size_t{3} * n, 0x01);    // on-curve, 16-bit deltas
  const std::pair<int, int> first{100, 0}, steps[] = {{-200, -600}, {400, 0}, {-200, 600}};
  for (int axis = 0; axis < 2; ++axis)
    for (std::uint32_t k = 0; k < n; ++k)
      for (int p = 0; p < 3; ++p) {
        std::pair<int, int> d = k == 0 && p == 0 ? first : steps[p];
        u16(g, static_cast<std::uint16_t>(axis == 0 ? d.first : d.second));
      }
  if (g.size() % 4) g.resize(g.size() + 4 - g.size() % 4, 0);
  return g;
}

inline Bytes font_of_triangles(std::uint16_t n) {
  const Bytes glyph = triangles_glyph(n);
  const std::uint16_t glyphs = 2;
  std::vector<std::pair<std::string, Bytes>> tables;

  Bytes cmap;  // format 4: "A" to glyph 1, everything else to the missing glyph
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
  u16(cmap, 4), u16(cmap, 32), u16(cmap, 0), u16(cmap, 4), u16(cmap, 4), u16(cmap, 1), u16(cmap, 0);
  u16(cmap, 0x41), u16(cmap, 0xffff), u16(cmap, 0), u16(cmap, 0x41), u16(cmap, 0xffff);
  u16(cmap, (1 - 0x41) & 0xffff), u16(cmap, 1), u16(cmap, 0), u16(cmap, 0);
  tables.emplace_back("cmap", cmap);

  Bytes glyf = glyph;
  glyf.insert(glyf.end(), glyph.begin(), glyph.end());
  tables.emplace_back("glyf", glyf);

  Bytes head;
  u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
  u16(head, 0), u16(head, 1000);
  head.insert(head.end(), 16, 0);  // created, modified
  for (std::uint32_t v : {100u, 0u, 500u, 600u}) u16(head, v);
  u16(head, 0), u16(head, 8), u16(head, 2), u16(head, 1), u16(head, 0);
  tables.emplace_back("head", head);

  Bytes hhea;
  u32(hhea, 0x00010000), u16(hhea, 800), u16(hhea, 0xff38), u16(hhea, 0), u16(hhea, 600);
  u16(hhea, 0), u16(hhea, 0), u16(hhea, 600), u16(hhea, 1), u16(hhea, 0), u16(hhea, 0);
  hhea.insert(hhea.end(), 8, 0);
  u16(hhea, 0), u16(hhea, glyphs);
  tables.emplace_back("hhea", hhea);

  Bytes hmtx;
  for (int g = 0; g < glyphs; ++g) u16(hmtx, 600), u16(hmtx, 100);
  tables.emplace_back("hmtx", hmtx);

  Bytes loca;
  for (std::uint32_t g = 0; g <= glyphs; ++g) u32(loca, static_cast<std::uint32_t>(g * glyph.size()));
  tables.emplace_back("loca", loca);

  Bytes maxp;
  u32(maxp, 0x00010000), u16(maxp, glyphs), u16(maxp, 3u * n), u16(maxp, n);
  u16(maxp, 0), u16(maxp, 0), u16(maxp, 2);
  maxp.insert(maxp.end(), 16, 0);
  tables.emplace_back("maxp", maxp);

  Bytes post;
  u32(post, 0x00030000);
  post.insert(post.end(), 28, 0);
  tables.emplace_back("post", post);

  Bytes font;
  const auto count = static_cast<std::uint16_t>(tables.size());
  u32(font, 0x00010000), u16(font, count), u16(font, 128), u16(font, 3), u16(font, count * 16 - 128);
  std::uint32_t offset = 12 + 16u * count;
  for (const auto& [tag, data] : tables) {
    font.insert(font.end(), tag.begin(), tag.end());
    u32(font, 0), u32(font, offset), u32(font, static_cast<std::uint32_t>(data.size()));
    offset += static_cast<std::uint32_t>((data.size() + 3) / 4 * 4);
  }
  for (const auto& [tag, data] : tables) {
    font.insert(font.end(), data.begin(), data.end());
    font.resize((font.size() + 3) / 4 * 4, 0);
  }
  return font;
}

}  // namespace heavy_font
