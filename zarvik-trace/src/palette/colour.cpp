/*
 * Converts between packed sRGB bytes and Lab and measures how far apart two Lab colours are.
 * srgb_to_lab undoes the gamma, goes through XYZ scaled to the white point and then applies f;
 * lab_to_srgb runs the same steps backwards and clamps what falls outside the byte range.
 * nearest_entry uses the conversion and distance() to match a colour against a palette.
 */
#include <cmath>

#include "zarvik-trace/palette.h"

namespace palette {
namespace {

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float f(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 0.13793103f; }
// The branch tests the cube, so it uses the same threshold as f and undoes whichever branch f
// took.
float finv(float t) {
  const float t3 = t * t * t;
  return t3 > 0.008856f ? t3 : (t - 0.13793103f) / 7.787f;
}
std::uint32_t to_byte(float v) {
  // fmax returns its other argument for a NaN, so a NaN ends up as 0.
  v = std::fmin(1.0f, std::fmax(0.0f, v));
  const float s = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
  const float b = std::round(s * 255.0f);
  return static_cast<std::uint32_t>(std::fmin(255.0f, std::fmax(0.0f, b)));
}

}  // namespace

// No square root is taken: the order of distances is unaffected, and limits compared with the
// result must be squares.
float distance(const Lab& x, const Lab& y) {
  const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16;
}

Lab srgb_to_lab(std::uint32_t packed) {
  const float r = linear(static_cast<float>(packed & 0xff) / 255.0f);
  const float g = linear(static_cast<float>((packed >> 8) & 0xff) / 255.0f);
  const float b = linear(static_cast<float>((packed >> 16) & 0xff) / 255.0f);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  const float fx = f(x), fy = f(y), fz = f(z);
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::uint32_t lab_to_srgb(const Lab& lab) {
  const float fy = (lab.l + 16.0f) / 116.0f, fx = fy + lab.a / 500.0f, fz = fy - lab.b / 200.0f;
  const float y = finv(fy), x = finv(fx) * 0.95047f, z = finv(fz) * 1.08883f;
  const float r = 3.2406f * x - 1.5372f * y - 0.4986f * z;
  const float g = -0.9689f * x + 1.8758f * y + 0.0415f * z;
  const float b = 0.0557f * x - 0.2040f * y + 1.0570f * z;
  return to_byte(r) | to_byte(g) << 8 | to_byte(b) << 16;
}

// Returns nothing for an empty palette or when the background is strictly nearer; on a tie the
// entry wins, and among equal entries the first.
std::optional<std::size_t> nearest_entry(const Palette& p, std::uint32_t packed) {
  if (p.entries.empty()) return std::nullopt;
  const Lab c = srgb_to_lab(packed);
  std::size_t best = 0;
  float best_d = 0;
  for (std::size_t i = 0; i < p.entries.size(); ++i) {
    const auto& e = p.entries[i];
    const float d = distance(c, srgb_to_lab(pack(e.r, e.g, e.b)));
    if (i == 0 || d < best_d) best = i, best_d = d;
  }
  const float bg = distance(c, srgb_to_lab(pack(p.background[0], p.background[1], p.background[2])));
  if (best_d > bg) return std::nullopt;
  return best;
}

}  // namespace palette
