#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "zarvik-trace/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace image {
namespace {

using Bytes = std::span<const std::uint8_t>;

enum class Format { png, stb, webp, tiff, unknown };

bool starts_with(Bytes b, std::size_t at, const char* magic, std::size_t n) {
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

Format sniff(Bytes b) {
  if (starts_with(b, 0, "\x89PNG\r\n\x1a\n", 8)) return Format::png;
  if (starts_with(b, 0, "\xff\xd8\xff", 3) ||
      starts_with(b, 0, "GIF87a", 6) || starts_with(b, 0, "GIF89a", 6) || starts_with(b, 0, "BM", 2))
    return Format::stb;
  if (starts_with(b, 0, "RIFF", 4) && starts_with(b, 8, "WEBP", 4)) return Format::webp;
  if (starts_with(b, 0, "II*\0", 4) || starts_with(b, 0, "MM\0*", 4) || starts_with(b, 0, "II+\0", 4) ||
      starts_with(b, 0, "MM\0+", 4))
    return Format::tiff;
  return Format::unknown;
}

kv::Error failed(const std::string& why) { return kv::fail("failed to decode image: " + why); }

kv::Result<Size> checked(std::uint64_t w, std::uint64_t h) {
  if (w > max_pixels || h > max_pixels || w * h > max_pixels)
    return failed("image is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)");
  return Size{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

int stb_length(Bytes b) {
  // stb takes an int length; a longer buffer is cut, which only truncates the image.
  return b.size() > 0x7fffffff ? 0x7fffffff : static_cast<int>(b.size());
}

std::string stb_reason() {
  const char* r = stbi_failure_reason();
  return r ? r : "corrupt image";
}

// ---- PNG, JPEG, GIF, BMP ---------------------------------------------------

std::uint32_t be16(Bytes b, std::size_t at) { return std::uint32_t{b[at]} << 8 | b[at + 1]; }
std::uint32_t le16(Bytes b, std::size_t at) { return std::uint32_t{b[at + 1]} << 8 | b[at]; }
std::uint32_t be32(Bytes b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le32(Bytes b, std::size_t at) { return le16(b, at + 2) << 16 | le16(b, at); }

// The size a header declares, read before stb sees the data: stb refuses big
// images with a vague reason of its own, and the cap has to name the size.
std::optional<std::pair<std::uint64_t, std::uint64_t>> declared_size(Bytes b) {
  if (starts_with(b, 0, "\x89PNG", 4)) {
    if (b.size() < 24 || !starts_with(b, 12, "IHDR", 4)) return std::nullopt;
    return std::pair{std::uint64_t{be32(b, 16)}, std::uint64_t{be32(b, 20)}};
  }
  if (starts_with(b, 0, "GIF8", 4)) {
    if (b.size() < 10) return std::nullopt;
    return std::pair{std::uint64_t{le16(b, 6)}, std::uint64_t{le16(b, 8)}};
  }
  if (starts_with(b, 0, "BM", 2)) {
    if (b.size() < 26) return std::nullopt;
    if (le32(b, 14) == 12) return std::pair{std::uint64_t{le16(b, 18)}, std::uint64_t{le16(b, 20)}};
    auto w = static_cast<std::int32_t>(le32(b, 18)), h = static_cast<std::int32_t>(le32(b, 22));
    auto mag = [](std::int32_t v) { return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{v}) : std::uint64_t(v); };
    return std::pair{mag(w), mag(h)};
  }
  // JPEG: walk the marker segments to the first frame header.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff) return std::nullopt;
    std::uint8_t m = b[at + 1];
    if (m == 0xff) {
      ++at;
      continue;
    }
    if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
      at += 2;
      continue;
    }
    if (m == 0xda || m == 0xd9) return std::nullopt;
    const std::size_t len = be16(b, at + 2);
    if (m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc) {
      if (at + 9 > b.size()) return std::nullopt;
      return std::pair{std::uint64_t{be16(b, at + 7)}, std::uint64_t{be16(b, at + 5)}};
    }
    if (len < 2) return std::nullopt;
    at += 2 + len;
  }
  return std::nullopt;
}

// Whether every Huffman table of a JPEG holds at most the 256 codes the format
// allows. The decoder writes one entry per code into a table of 257 without a
// check of its own, so a table that claims more is refused before it gets there.
// Walks every marker segment, the entropy-coded data between scans included.
bool jpeg_huffman_tables_fit(Bytes b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff) {
      ++at;  // entropy-coded data after a scan header
      continue;
    }
    const std::uint8_t m = b[at + 1];
    if (m == 0x00 || m == 0xff || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
      at += m == 0xff ? 1 : 2;
      continue;
    }
    if (m == 0xd9) return true;
    const std::size_t len = be16(b, at + 2);
    if (len < 2) return true;  // the decoder refuses it
    if (m == 0xc4) {
      // Tables as the decoder reads them: while the segment's length has room
      // left, even where a table's codes run past the segment's end.
      std::size_t t = at + 4;
      for (long left = static_cast<long>(len) - 2; left > 0 && t + 17 <= b.size();) {
        std::size_t codes = 0;
        for (std::size_t i = 1; i <= 16; ++i) codes += b[t + i];
        if (codes > 256) return false;
        t += 17 + codes;
        left -= static_cast<long>(17 + codes);
      }
    }
    at += 2 + len;
  }
  return true;
}

kv::Result<Size> stb_probe(Bytes b) {
  if (auto declared = declared_size(b)) KV_CHECK(checked(declared->first, declared->second));
  if (starts_with(b, 0, "\xff\xd8", 2) && !jpeg_huffman_tables_fit(b))
    return failed("a Huffman table holds more codes than a JPEG allows");
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(b.data(), stb_length(b), &w, &h, &comp)) return failed(stb_reason());
  return checked(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
}

kv::Result<Raster> stb_decode(Bytes b) {
  KV_TRY(Size size, stb_probe(b));
  int w = 0, h = 0, comp = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> px(stbi_load_from_memory(b.data(), stb_length(b), &w, &h, &comp, 4),
                                              stbi_image_free);
  if (!px) return failed(stb_reason());
  // The frame may differ from the header (a GIF's first frame): trust what was decoded, within the cap.
  KV_TRY(size, checked(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
  Raster r{size.width, size.height, {}};
  r.rgba.assign(px.get(), px.get() + std::size_t{size.width} * size.height * 4);
  return r;
}

// ---- PNG -----------------------------------------------------------------
// libpng with zlib: several times quicker than stb's inflate on large scans,
// and the rows land straight in the raster. Read as leniently as stb does:
// checksums are not checked, and nothing after the image data is read.

struct PngSource {
  Bytes bytes;
  std::size_t pos = 0;
  std::string error;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->bytes.size() - src->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
}

void png_fail(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  if (src->error.empty()) src->error = message;
  png_longjmp(png, 1);
}

void png_ignore(png_structp, png_const_charp) {}

// Everything libpng may jump out of, in a frame that owns nothing: the
// caller holds the raster and the row table.
bool png_read_into(png_structp png, png_infop info, Raster* r, std::vector<png_bytep>* rows, std::uint64_t* w,
                   std::uint64_t* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // the pixel cap is ours
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  if (*w > max_pixels || *h > max_pixels || *w * *h > max_pixels) return false;
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);  // the high byte, as stb keeps it
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);  // no effect where alpha is there already
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != *w * 4) png_error(png, "unsupported pixel layout");
  r->width = static_cast<std::uint32_t>(*w);
  r->height = static_cast<std::uint32_t>(*h);
  const std::size_t stride = *w * 4;
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    r->rgba.resize(*h * stride);
    rows->resize(*h);
    for (std::size_t y = 0; y < *h; ++y) (*rows)[y] = r->rgba.data() + y * stride;
    png_read_image(png, rows->data());
    return true;
  }
  // Row by row into reserved memory: a file whose data ends early fails
  // before the pages of the whole image have been touched.
  r->rgba.reserve(*h * stride);
  for (std::size_t y = 0; y < *h; ++y) {
    r->rgba.resize((y + 1) * stride);
    png_read_row(png, r->rgba.data() + y * stride, nullptr);
  }
  return true;
}

// Whether the IDAT chunks can hold the declared image at all: deflate
// expands by at most 1,032 times, so a small file claiming a large image is
// refused before any row buffer is allocated.
bool png_data_can_fill(Bytes b) {
  if (b.size() < 29) return true;  // libpng gives the reason
  const std::uint64_t w = be32(b, 16), h = be32(b, 20), depth = b[24], type = b[25];
  const std::uint64_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const std::uint64_t needed = h * (1 + (w * channels * depth + 7) / 8);
  std::uint64_t idat = 0;
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint64_t length = be32(b, at);
    if (starts_with(b, at + 4, "IDAT", 4)) idat += length;
    if (starts_with(b, at + 4, "IEND", 4)) break;
    at += 12 + static_cast<std::size_t>(std::min<std::uint64_t>(length, b.size()));
  }
  return needed <= (idat + 1) * 1032;
}

kv::Result<Raster> png_decode(Bytes b) {
  if (auto declared = declared_size(b)) KV_CHECK(checked(declared->first, declared->second));
  if (!png_data_can_fill(b)) return failed("not enough image data");
  PngSource src{b, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, png_fail, png_ignore);
  if (!png) return failed("out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return failed("out of memory");
  }
  png_set_read_fn(png, &src, png_read_bytes);
  Raster r;
  std::vector<png_bytep> rows;
  std::uint64_t w = 0, h = 0;
  const bool ok = png_read_into(png, info, &r, &rows, &w, &h);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    if (src.error.empty()) KV_CHECK(checked(w, h));
    return failed(src.error.empty() ? "corrupt PNG" : src.error);
  }
  return r;
}

// ---- WebP ----------------------------------------------------------------

kv::Result<Size> webp_probe(Bytes b) {
  WebPBitstreamFeatures f;
  if (WebPGetFeatures(b.data(), b.size(), &f) != VP8_STATUS_OK) return failed("invalid WebP data");
  if (f.has_animation) return failed("animated WebP is not supported");
  return checked(static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(f.height));
}

kv::Result<Raster> webp_decode(Bytes b) {
  KV_TRY(Size size, webp_probe(b));
  Raster r{size.width, size.height, {}};
  r.rgba.resize(std::size_t{size.width} * size.height * 4);
  const int stride = static_cast<int>(size.width * 4);
  if (!WebPDecodeRGBAInto(b.data(), b.size(), r.rgba.data(), r.rgba.size(), stride)) return failed("invalid WebP data");
  return r;
}

// ---- TIFF ----------------------------------------------------------------

struct MemFile {
  Bytes bytes;
  toff_t pos = 0;
  std::string error;
};

tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<MemFile*>(h);
  if (n <= 0 || m->pos >= m->bytes.size()) return 0;
  auto left = m->bytes.size() - m->pos;
  auto take = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
  std::memcpy(buf, m->bytes.data() + m->pos, take);
  m->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t mem_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemFile*>(h);
  toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes.size();
  m->pos = base + off;  // reads past the end return nothing
  return m->pos;
}
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemFile*>(h)->bytes.size(); }
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

int tiff_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<MemFile*>(user);
  if (m->error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    m->error = (module ? std::string(module) + ": " : std::string()) + buf;
  }
  return 1;  // handled: nothing reaches stderr
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif) TIFFClose(tif);
  }
};

kv::Result<Raster> tiff_read(Bytes b, bool pixels) {
  MemFile mem{b, 0, {}};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!opts) return failed("out of memory");
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), tiff_error, &mem);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), tiff_warning, &mem);
  // Bounds libtiff's own buffers (strips, tiles, tag arrays) by the pixel cap.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), static_cast<tmsize_t>(max_pixels * 4));
  TiffHandle h{TIFFClientOpenExt("memory", "rm", &mem, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map,
                                 mem_unmap, opts.get())};
  auto why = [&] { return mem.error.empty() ? std::string("invalid TIFF data") : mem.error; };
  if (!h.tif) return failed(why());
  std::uint32_t w = 0, hgt = 0;
  if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &hgt))
    return failed("TIFF without image size");
  KV_TRY(Size size, checked(w, hgt));
  Raster r{size.width, size.height, {}};
  if (!pixels) return r;
  char emsg[1024] = {};
  if (!TIFFRGBAImageOK(h.tif, emsg)) return failed(emsg);
  std::vector<std::uint32_t> px(std::size_t{w} * hgt);
  if (!TIFFReadRGBAImageOriented(h.tif, w, hgt, px.data(), ORIENTATION_TOPLEFT, 0)) return failed(why());
  r.rgba.resize(px.size() * 4);
  for (std::size_t i = 0; i < px.size(); ++i) {
    std::uint32_t p = px[i];
    // libtiff hands out premultiplied colour; rasters hold straight alpha.
    const std::uint32_t a = TIFFGetA(p);
    auto straight = [a](std::uint32_t c) {
      return static_cast<std::uint8_t>(a == 0 || a == 255 ? c : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    r.rgba[i * 4 + 0] = straight(TIFFGetR(p));
    r.rgba[i * 4 + 1] = straight(TIFFGetG(p));
    r.rgba[i * 4 + 2] = straight(TIFFGetB(p));
    r.rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
  }
  return r;
}

const char* unknown_format = "unsupported or unrecognised image format";

}  // namespace

kv::Result<Size> probe(std::span<const std::uint8_t> bytes) {
  switch (sniff(bytes)) {
    case Format::png:
    case Format::stb: return stb_probe(bytes);
    case Format::webp: return webp_probe(bytes);
    case Format::tiff: {
      KV_TRY(Raster r, tiff_read(bytes, false));
      return Size{r.width, r.height};
    }
    case Format::unknown: break;
  }
  return failed(unknown_format);
}

kv::Result<Raster> decode(std::span<const std::uint8_t> bytes) {
  switch (sniff(bytes)) {
    case Format::png: return png_decode(bytes);
    case Format::stb: return stb_decode(bytes);
    case Format::webp: return webp_decode(bytes);
    case Format::tiff: return tiff_read(bytes, true);
    case Format::unknown: break;
  }
  return failed(unknown_format);
}

}  // namespace image
