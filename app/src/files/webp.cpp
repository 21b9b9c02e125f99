#include "app/files/webp.h"

#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "zarvik-trace/image.h"

namespace webp {
namespace {

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= sizeof magic && std::memcmp(b.data(), magic, sizeof magic) == 0;
}

struct WebPBuffer {
  std::uint8_t* data = nullptr;
  ~WebPBuffer() { WebPFree(data); }
};

}  // namespace

kv::Result<std::vector<std::uint8_t>> encode_webp(std::span<const std::uint8_t> png, std::optional<double> quality) {
  if (!is_png(png)) return kv::fail(encoding_failed);
  auto raster = image::decode(png);
  if (!raster) return kv::fail(encoding_failed);
  const image::Raster& r = raster.value();
  // WebP sides stop at 16,383; the stride must fit an int.
  if (r.width == 0 || r.height == 0 || r.width > WEBP_MAX_DIMENSION || r.height > WEBP_MAX_DIMENSION)
    return kv::fail(encoding_failed);
  double q = quality.value_or(default_quality);
  if (!std::isfinite(q)) q = default_quality;
  q = std::clamp(q, 0.0, 1.0);
  WebPBuffer out;
  const std::size_t size = WebPEncodeRGBA(r.rgba.data(), static_cast<int>(r.width), static_cast<int>(r.height),
                                          static_cast<int>(r.width * 4), static_cast<float>(q * 100.0), &out.data);
  if (size == 0 || !out.data) return kv::fail(encoding_failed);
  return std::vector<std::uint8_t>(out.data, out.data + size);
}

}  // namespace webp
