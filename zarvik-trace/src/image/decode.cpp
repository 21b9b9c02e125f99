#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "zarvik-trace/image.h"

// After <cstdio>: the library's header needs FILE and size_t declared.
#include <jpeglib.h>
#include <jerror.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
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

enum class Format { png, jpeg, stb, webp, tiff, unknown };

bool starts_with(Bytes b, std::size_t at, const char* magic, std::size_t n) {
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

Format sniff(Bytes b) {
  if (starts_with(b, 0, "\x89PNG\r\n\x1a\n", 8)) return Format::png;
  if (starts_with(b, 0, "\xff\xd8\xff", 3)) return Format::jpeg;
  if (starts_with(b, 0, "GIF87a", 6) || starts_with(b, 0, "GIF89a", 6) || starts_with(b, 0, "BM", 2))
    return Format::stb;
  if (starts_with(b, 0, "RIFF", 4) && starts_with(b, 8, "WEBP", 4)) return Format::webp;
  if (starts_with(b, 0, "II*\0", 4) || starts_with(b, 0, "MM\0*", 4) || starts_with(b, 0, "II+\0", 4) ||
      starts_with(b, 0, "MM\0+", 4))
    return Format::tiff;
  return Format::unknown;
}

kv::Error failed(const std::string& why) { return kv::fail("failed to decode image: " + why); }

// Whether a w x h image stays inside the pixel cap, for the readers that
// must answer before they can build a sentence (inside a jump frame).
bool within_cap(std::uint64_t w, std::uint64_t h) { return w <= max_side && h <= max_side && w * h <= max_pixels; }

static_assert(max_side == 32'768, "the sentence below names the side");

kv::Result<Size> checked(std::uint64_t w, std::uint64_t h) {
  if (!within_cap(w, h)) {
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w > max_pixels || h > max_pixels || w * h > max_pixels) return failed("image is too large (" + size + ")");
    return failed("image is too large (" + size + "): a side may be at most 32,768 pixels");
  }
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

// ---- PNG header, GIF, BMP --------------------------------------------------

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
  return std::nullopt;
}

kv::Result<Size> stb_probe(Bytes b) {
  if (auto declared = declared_size(b)) KV_CHECK(checked(declared->first, declared->second));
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
  if (!within_cap(*w, *h)) return false;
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

// ---- JPEG ----------------------------------------------------------------
// libjpeg-turbo, whose marker readers check every table against the format's
// limits. Its errors jump back to the one function below; its warnings
// (a stream cut short, a bad marker) are let pass, and what decoded is kept.

// A progressive file may carry any number of scans, each a pass over the
// whole image: more than this are refused as work without end.
constexpr int max_jpeg_scans = 500;
// The decoder's own buffers (a progressive file holds every coefficient of
// the image, two bytes a sample): three full components at the pixel cap
// and the decoder's tables fit; four or more at that size do not.
constexpr long max_jpeg_memory = static_cast<long>(max_pixels * 7);

struct JpegError {
  jpeg_error_mgr mgr;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  // Past the memory limit the library asks for a backing store, which it has not.
  if (c->err->msg_code == JERR_NO_BACKING_STORE)
    std::snprintf(e->message, sizeof e->message, "the image needs more memory than the decoder allows");
  else
    (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

void jpeg_count_scans(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number <= max_jpeg_scans) return;
  auto* e = reinterpret_cast<JpegError*>(c->err);
  std::snprintf(e->message, sizeof e->message, "more than %d scans", max_jpeg_scans);
  std::longjmp(e->jump, 1);
}

[[noreturn]] void jpeg_refuse(j_decompress_ptr d, int code) {
  d->err->msg_code = code;
  d->err->error_exit(reinterpret_cast<j_common_ptr>(d));
  std::abort();  // error_exit does not return
}

// Ink over white, the way the stored values of a four-component file are
// read (inverted, as Adobe writes them; the library has turned YCCK into CMYK).
std::uint8_t ink(std::uint8_t x, std::uint8_t k) {
  const unsigned t = unsigned{x} * k + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Everything libjpeg may jump out of, in a frame that owns nothing: the
// caller holds the decompressor and the raster. Fails with the message set,
// or with it empty where the size is over the cap.
bool jpeg_read_into(j_decompress_ptr d, JpegError* e, Bytes b, bool pixels, Raster* r) {
  if (setjmp(e->jump)) return false;
  jpeg_create_decompress(d);  // clears everything but the error manager
  d->mem->max_memory_to_use = max_jpeg_memory;
  d->progress = &e->progress;
  jpeg_mem_src(d, b.data(), static_cast<unsigned long>(b.size()));
  jpeg_read_header(d, TRUE);
  r->width = d->image_width;
  r->height = d->image_height;
  const std::uint64_t w = r->width, h = r->height;
  if (!within_cap(w, h)) return false;
  if (!pixels) return true;
  const bool cmyk = d->num_components == 4;
  d->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(d);
  if (d->output_width != w || d->output_height != h || d->output_components != 4)
    jpeg_refuse(d, JERR_CONVERSION_NOTIMPL);
  const std::size_t stride = w * 4;
  r->rgba.reserve(h * stride);
  while (d->output_scanline < h) {
    r->rgba.resize((d->output_scanline + 1) * stride);
    JSAMPROW row = r->rgba.data() + d->output_scanline * stride;
    if (jpeg_read_scanlines(d, &row, 1) != 1) jpeg_refuse(d, JERR_INPUT_EOF);
    if (!cmyk) continue;
    for (std::size_t x = 0; x < stride; x += 4) {
      const std::uint8_t k = row[x + 3];
      for (std::size_t c = 0; c < 3; ++c) row[x + c] = ink(row[x + c], k);
      row[x + 3] = 255;
    }
  }
  return true;
}

kv::Result<Raster> jpeg_read(Bytes b, bool pixels) {
  JpegError e{};
  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = jpeg_fail;
  e.mgr.emit_message = jpeg_quiet;
  e.progress.progress_monitor = jpeg_count_scans;
  Raster r;
  const bool ok = jpeg_read_into(&d, &e, b, pixels, &r);
  jpeg_destroy_decompress(&d);
  if (!ok) {
    if (e.message[0] == 0) KV_CHECK(checked(r.width, r.height));
    return failed(e.message[0] ? e.message : "corrupt JPEG");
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
    case Format::jpeg: {
      KV_TRY(Raster r, jpeg_read(bytes, false));
      return Size{r.width, r.height};
    }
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
    case Format::jpeg: return jpeg_read(bytes, true);
    case Format::stb: return stb_decode(bytes);
    case Format::webp: return webp_decode(bytes);
    case Format::tiff: return tiff_read(bytes, true);
    case Format::unknown: break;
  }
  return failed(unknown_format);
}

}  // namespace image
