/*
 * Turns PNG bytes into lossy WebP through libwebp. The input passes a signature check, is decoded
 * to RGBA, has its sides checked, and is then imported and encoded into a growing memory buffer.
 * Two small owner types hold the picture and the buffer, so an early return frees both.
 */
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

// The length test comes first because memcmp reads eight bytes; a shorter or empty span is turned
// down unread.
bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= sizeof magic && std::memcmp(b.data(), magic, sizeof magic) == 0;
}

struct Picture {
  WebPPicture pic{};
  bool ok = WebPPictureInit(&pic) != 0;
  ~Picture() { WebPPictureFree(&pic); }
};

struct Writer {
  WebPMemoryWriter w{};
  Writer() { WebPMemoryWriterInit(&w); }
  ~Writer() { WebPMemoryWriterClear(&w); }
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
  // NaN passes through std::clamp unchanged, so non-finite values are replaced first. A quality of
  // 0.8 becomes 80 for libwebp, and 1.7 is clamped to 1.0 and becomes 100.
  double q = quality.value_or(default_quality);
  if (!std::isfinite(q)) q = default_quality;
  q = std::clamp(q, 0.0, 1.0);
  WebPConfig config;
  if (!WebPConfigInit(&config)) return kv::fail(encoding_failed);
  config.quality = static_cast<float>(q * 100.0);
  // Artwork is flat colour: a quicker search loses little, and the alpha
  // plane (lossless) is filtered on a second thread.
  config.method = 2;
  config.thread_level = 1;
  Picture p;
  Writer out;
  if (!p.ok) return kv::fail(encoding_failed);
  p.pic.use_argb = 1;
  // The import reads width and height to size its buffer, so both are set before it.
  p.pic.width = static_cast<int>(r.width);
  p.pic.height = static_cast<int>(r.height);
  p.pic.writer = WebPMemoryWrite;
  p.pic.custom_ptr = &out.w;
  if (!WebPPictureImportRGBA(&p.pic, r.rgba.data(), static_cast<int>(r.width * 4)) || !WebPEncode(&config, &p.pic))
    return kv::fail(encoding_failed);
  // Copied because the Writer destructor frees the buffer on return.
  return std::vector<std::uint8_t>(out.w.mem, out.w.mem + out.w.size);
}

}  // namespace webp
