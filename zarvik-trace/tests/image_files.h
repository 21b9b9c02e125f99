/*
 * Builds small RGBA rasters pixel by pixel and turns them into encoded files held in memory. Each
 * encoder takes the pixels as tightly packed rows, four bytes per pixel, top row first. PNG, BMP
 * and JPEG arrive through a shared callback, WebP comes back in a library buffer that is copied
 * and freed, and TIFF goes through a temporary file.
 */
#pragma once
// Encoders for test images in every format the decoders read, so that tests
// build their inputs instead of carrying binary fixtures.
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zarvik-trace/image.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace testimg {

using Bytes = std::vector<std::uint8_t>;

inline image::Raster solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a = 255) {
  image::Raster out{w, h, {}};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) out.rgba.insert(out.rgba.end(), {r, g, b, a});
  return out;
}

// There is no bounds check: x must be below the width and y below the height. In a raster 7 wide,
// pixel (3, 2) starts at byte (2 * 7 + 3) * 4 = 68.
inline void set(image::Raster& r, std::uint32_t x, std::uint32_t y, std::uint8_t cr, std::uint8_t cg, std::uint8_t cb,
                std::uint8_t ca = 255) {
  auto* p = &r.rgba[(std::size_t{y} * r.width + x) * 4];
  p[0] = cr, p[1] = cg, p[2] = cb, p[3] = ca;
}

// The writer may deliver one file in several pieces, so each call adds to the end. ctx must point
// to a Bytes.
inline void append(void* ctx, void* data, int n) {
  auto* out = static_cast<Bytes*>(ctx);
  auto* p = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), p, p + n);
}

inline Bytes png(const image::Raster& r) {
  Bytes out;
  stbi_write_png_to_func(append, &out, int(r.width), int(r.height), 4, r.rgba.data(), int(r.width * 4));
  return out;
}
inline Bytes bmp(const image::Raster& r) {
  Bytes out;
  stbi_write_bmp_to_func(append, &out, int(r.width), int(r.height), 4, r.rgba.data());
  return out;
}
inline Bytes jpeg(const image::Raster& r, int quality = 95) {
  Bytes out;
  stbi_write_jpg_to_func(append, &out, int(r.width), int(r.height), 4, r.rgba.data(), quality);
  return out;
}
// The lossless encoder's default settings may still change the colour of fully transparent pixels.
inline Bytes webp(const image::Raster& r) {
  std::uint8_t* data = nullptr;
  std::size_t n = WebPEncodeLosslessRGBA(r.rgba.data(), int(r.width), int(r.height), int(r.width * 4), &data);
  Bytes out(data, data + n);
  WebPFree(data);
  return out;
}
inline Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline Bytes tiff(const image::Raster& r) {
  char name[] = "/tmp/kv-trace-tiff-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  TIFF* t = TIFFOpen(name, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, r.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, r.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // RGB accounts for three of the four samples; this declares the fourth as alpha that is not
  // premultiplied.
  std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, r.height);
  for (std::uint32_t y = 0; y < r.height; ++y)
    TIFFWriteScanline(t, const_cast<std::uint8_t*>(&r.rgba[std::size_t{y} * r.width * 4]), y, 0);
  // Closing writes out the directory, so the file must not be read back before this.
  TIFFClose(t);
  Bytes out = read_all(name);
  unlink(name);
  return out;
}

}  // namespace testimg
