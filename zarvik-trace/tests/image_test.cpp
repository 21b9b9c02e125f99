#include "zarvik-trace/image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "image_files.h"

#include <png.h>
// After <cstdio>: the library's header needs FILE and size_t declared.
#include <cstdio>
#include <jpeglib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using testimg::Bytes;

image::Raster sample() {
  auto r = testimg::solid(7, 5, 10, 20, 30, 255);
  testimg::set(r, 0, 0, 255, 0, 0, 255);
  testimg::set(r, 6, 4, 0, 0, 255, 0);
  testimg::set(r, 3, 2, 0, 200, 0, 128);
  return r;
}

struct FormatCase {
  const char* name;
  std::function<Bytes(const image::Raster&)> encode;
  bool lossless_alpha;
};

std::vector<FormatCase> formats() {
  return {{"png", testimg::png, true},   {"bmp", testimg::bmp, true}, {"webp", testimg::webp, true},
          {"tiff", testimg::tiff, true}, {"jpeg", [](const image::Raster& r) { return testimg::jpeg(r); }, false}};
}

TEST(ImageDecode, EveryFormatFromContent) {
  const auto src = sample();
  for (const auto& f : formats()) {
    SCOPED_TRACE(f.name);
    auto r = image::decode(f.encode(src));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->width, 7u);
    EXPECT_EQ(r->height, 5u);
    ASSERT_EQ(r->rgba.size(), 7u * 5 * 4);
    if (f.lossless_alpha) {
      // Exact, except that some encoders drop the colour under alpha 0 or
      // round it under partial alpha.
      for (std::size_t i = 0; i < src.rgba.size(); ++i) {
        const int a = src.rgba[i | 3];
        if ((i & 3) != 3 && a == 0) continue;
        EXPECT_NEAR(r->rgba[i], src.rgba[i], a == 255 ? 0 : 2) << i;
      }
    } else {
      for (std::size_t i = 3; i < r->rgba.size(); i += 4) EXPECT_EQ(r->rgba[i], 255);  // no alpha: opaque
    }
    auto size = image::probe(f.encode(src));
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size->width, 7u);
  }
}

TEST(ImageDecode, GifFirstFrame) {
  // A 2 x 1 GIF89a with a two-colour table: red, blue.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255, ',', 0, 0, 0, 0,
                     2, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
  auto r = image::decode(gif);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->width, 2u);
  EXPECT_EQ(r->height, 1u);
}

TEST(ImageDecode, RefusesWhatIsNoImage) {
  const std::vector<Bytes> cases = {{}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{0x89, 'P', 'N', 'G'},
                                    Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
                                    Bytes{'I', 'I', '*', 0, 8, 0, 0, 0}};
  for (const auto& b : cases) {
    auto r = image::decode(b);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message().rfind("failed to decode image: ", 0), 0u) << r.message();
  }
}

// A JPEG whose Huffman table claims more codes than the format allows, put
// before the file's own tables: refused with the decoder's reason.
TEST(ImageDecode, RefusesAnOverfullHuffmanTable) {
  Bytes jpeg = testimg::jpeg(testimg::solid(8, 8, 10, 20, 30));
  ASSERT_TRUE(image::decode(jpeg).ok());
  Bytes dht = {0xff, 0xc4};
  Bytes table = {0x00};  // DC table 0
  for (int i = 0; i < 16; ++i) table.push_back(i < 15 ? 17 : 45);  // 300 codes
  table.insert(table.end(), 300, 0x01);
  const std::size_t len = table.size() + 2;
  dht.push_back(Bytes::value_type(len >> 8));
  dht.push_back(Bytes::value_type(len));
  dht.insert(dht.end(), table.begin(), table.end());
  jpeg.insert(jpeg.begin() + 2, dht.begin(), dht.end());
  for (auto* read : {+[](const Bytes& b) { return image::decode(b).message(); },
                     +[](const Bytes& b) { return image::probe(b).message(); }})
    EXPECT_EQ(read(jpeg), "failed to decode image: Bogus Huffman table definition");
}

// A JPEG written by libjpeg in one colour model and layout: a gradient with a
// patch of one colour, so that both the smooth and the sharp parts compare.
struct JpegCase {
  const char* name;
  J_COLOR_SPACE input;    // what the rows hold
  J_COLOR_SPACE stored;   // what the file holds
  bool progressive = false;
  bool full_chroma = false;  // 4:4:4 instead of the encoder's 4:2:0
};

Bytes write_jpeg(const JpegCase& c, std::uint32_t w, std::uint32_t h) {
  jpeg_compress_struct j{};
  jpeg_error_mgr err{};
  j.err = jpeg_std_error(&err);
  jpeg_create_compress(&j);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&j, &data, &size);
  j.image_width = w;
  j.image_height = h;
  j.input_components = c.input == JCS_GRAYSCALE ? 1 : c.input == JCS_CMYK ? 4 : 3;
  j.in_color_space = c.input;
  jpeg_set_defaults(&j);
  jpeg_set_colorspace(&j, c.stored);
  jpeg_set_quality(&j, 95, TRUE);
  if (c.full_chroma) j.comp_info[0].h_samp_factor = j.comp_info[0].v_samp_factor = 1;
  if (c.progressive) jpeg_simple_progression(&j);
  jpeg_start_compress(&j, TRUE);
  std::vector<JSAMPLE> row(std::size_t{w} * j.input_components);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < j.input_components; ++k) {
        const bool patch = x < w / 3 && y < h / 3;
        row[x * j.input_components + k] = JSAMPLE(patch ? (k == 0 ? 40 : 230) : (x * 7 + y * 3 + k * 50) % 256);
      }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&j, &p, 1);
  }
  jpeg_finish_compress(&j);
  jpeg_destroy_compress(&j);
  Bytes out(data, data + size);
  std::free(data);
  return out;
}

// Every colour model a JPEG may carry reads into the RGBA that stb's reader
// gave, within the rounding of two decoders: grey spread over red, green and
// blue; RGB kept; four-component files as Adobe's inverted ink over white.
TEST(ImageDecode, JpegOfEveryKindReadsAsStbReadsIt) {
  const std::vector<JpegCase> cases = {
      {"grey", JCS_GRAYSCALE, JCS_GRAYSCALE},
      {"YCbCr 4:2:0", JCS_RGB, JCS_YCbCr},
      {"YCbCr 4:4:4 progressive", JCS_RGB, JCS_YCbCr, true, true},
      {"RGB", JCS_RGB, JCS_RGB, false, true},
      {"CMYK", JCS_CMYK, JCS_CMYK, false, true},
      {"YCCK progressive", JCS_CMYK, JCS_YCCK, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = write_jpeg(c, 45, 30);
    auto ours = image::decode(file);
    ASSERT_TRUE(ours.ok()) << ours.message();
    auto size = image::probe(file);
    ASSERT_TRUE(size.ok()) << size.message();
    EXPECT_EQ(size->width, 45u);
    EXPECT_EQ(size->height, 30u);
    int w = 0, h = 0, n = 0;
    stbi_uc* theirs = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(ours->width, std::uint32_t(w));
    ASSERT_EQ(ours->height, std::uint32_t(h));
    int worst = 0;
    for (std::size_t i = 0; i < ours->rgba.size(); ++i) worst = std::max(worst, std::abs(ours->rgba[i] - theirs[i]));
    stbi_image_free(theirs);
    EXPECT_LE(worst, 3);
  }
}

// A progressive four-component JPEG of 10,000 x 10,000 pixels, inside the
// pixel cap, whose coefficients alone would take 800 MB: refused from the
// header before any of it is allocated.
TEST(ImageDecode, RefusesAJpegThatNeedsMoreMemoryThanAllowed) {
  Bytes b = {0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00};  // a quantisation table of ones
  b.insert(b.end(), 64, 0x01);
  b.insert(b.end(), {0xff, 0xc2, 0x00, 0x14, 8, 0x27, 0x10, 0x27, 0x10, 4});
  for (std::uint8_t k = 1; k <= 4; ++k) b.insert(b.end(), {k, 0x11, 0x00});
  b.insert(b.end(), {0xff, 0xda, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0, 0xff, 0xd9});
  EXPECT_EQ(image::decode(b).message(), "failed to decode image: the image needs more memory than the decoder allows");
}

// A progressive JPEG whose last scan is repeated past the decoder's limit:
// each scan is a pass over the whole image, so a small file of many scans
// would keep the reader busy without end.
TEST(ImageDecode, RefusesAJpegOfEndlessScans) {
  const Bytes file = write_jpeg({"progressive", JCS_RGB, JCS_YCbCr, true}, 16, 16);
  ASSERT_TRUE(image::decode(file).ok());
  std::size_t last_scan = 0;
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xff && file[i + 1] == 0xda) last_scan = i;
  ASSERT_GT(last_scan, 0u);
  const Bytes scan(file.begin() + std::ptrdiff_t(last_scan), file.end() - 2);  // up to the end marker
  Bytes many(file.begin(), file.end() - 2);
  for (int i = 0; i < 600; ++i) many.insert(many.end(), scan.begin(), scan.end());
  many.insert(many.end(), {0xff, 0xd9});
  EXPECT_EQ(image::decode(many).message(), "failed to decode image: more than 500 scans");
}

Bytes be32(std::uint32_t v) { return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)}; }

Bytes huge_png() {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (auto v : {be32(60000), be32(60000)}) b.insert(b.end(), v.begin(), v.end());
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // RGBA 8-bit, CRC (stb does not check it)
  return b;
}

Bytes huge_webp() {
  // VP8X canvas of 60000 x 60000 (stored minus one, 24-bit little endian).
  Bytes b = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
  const std::uint32_t m = 59999;
  for (int k = 0; k < 2; ++k) b.insert(b.end(), {Bytes::value_type(m), Bytes::value_type(m >> 8), Bytes::value_type(m >> 16)});
  return b;
}

Bytes huge_tiff() {
  auto b = testimg::tiff(testimg::solid(2, 2, 0, 0, 0));
  // Patch the first IFD's width and length entries to 60000.
  std::uint32_t ifd = b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24;
  std::uint16_t n = b[ifd] | b[ifd + 1] << 8;
  for (std::uint16_t i = 0; i < n; ++i) {
    std::size_t e = ifd + 2 + 12 * i;
    std::uint16_t tag = b[e] | b[e + 1] << 8;
    if (tag == 256 || tag == 257) {
      b[e + 2] = 4, b[e + 3] = 0;  // LONG
      b[e + 8] = 0x60, b[e + 9] = 0xea, b[e + 10] = 0, b[e + 11] = 0;
    }
  }
  return b;
}

Bytes huge_jpeg() {
  auto b = testimg::jpeg(testimg::solid(8, 8, 0, 0, 0));
  for (std::size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xff && b[i + 1] == 0xc0) {  // the frame header: height, then width
      for (std::size_t at : {i + 5, i + 7}) b[at] = 0xea, b[at + 1] = 0x60;
      break;
    }
  return b;
}

TEST(ImageDecode, HeaderFirstCap) {
  for (const auto& b : {huge_png(), huge_webp(), huge_tiff(), huge_jpeg()}) {
    auto start = std::chrono::steady_clock::now();
    auto r = image::decode(b);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "failed to decode image: image is too large (60000 x 60000 pixels)");
    // Refused from the header: nothing near 14 GB was allocated or decoded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// Headers of images within the pixel count but of an extreme shape, a side
// far longer than any artwork: refused from the header, by every format
// that can state such a side (GIF and JPEG sides end at 65,535).
TEST(ImageDecode, RefusesAnExtremeSideFromTheHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* size;
  };
  auto png_sized = [](std::uint32_t w, std::uint32_t h) {
    Bytes b = huge_png();
    for (auto [at, v] : {std::pair{16, w}, {20, h}}) {
      const auto x = be32(v);
      std::copy(x.begin(), x.end(), b.begin() + at);
    }
    return b;
  };
  auto gif_sized = [](std::uint32_t w, std::uint32_t h) {
    return Bytes{'G', 'I', 'F', '8', '9', 'a', Bytes::value_type(w), Bytes::value_type(w >> 8), Bytes::value_type(h),
                 Bytes::value_type(h >> 8), 0, 0, 0, ';'};
  };
  auto jpeg_sized = [](std::uint32_t w, std::uint32_t h) {
    auto b = testimg::jpeg(testimg::solid(8, 8, 0, 0, 0));
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
      if (b[i] == 0xff && b[i + 1] == 0xc0) {
        b[i + 5] = Bytes::value_type(h >> 8), b[i + 6] = Bytes::value_type(h);
        b[i + 7] = Bytes::value_type(w >> 8), b[i + 8] = Bytes::value_type(w);
        break;
      }
    return b;
  };
  const Case cases[] = {
      {"png 10^8 x 1", png_sized(100'000'000, 1), "100000000 x 1"},
      {"png 1 x 10^8", png_sized(1, 100'000'000), "1 x 100000000"},
      {"png 40,000 x 2", png_sized(40'000, 2), "40000 x 2"},
      {"gif 60,000 x 1", gif_sized(60'000, 1), "60000 x 1"},
      {"jpeg 1 x 65,000", jpeg_sized(1, 65'000), "1 x 65000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string refused = std::string("failed to decode image: image is too large (") + c.size +
                                " pixels): a side may be at most 32,768 pixels";
    EXPECT_EQ(image::decode(c.bytes).message(), refused);
    EXPECT_EQ(image::probe(c.bytes).message(), refused);
  }
  // The largest side allowed still decodes.
  auto edge = image::decode(testimg::png(testimg::solid(image::max_side, 1, 1, 2, 3)));
  ASSERT_TRUE(edge.ok()) << edge.message();
  EXPECT_EQ(edge->width, image::max_side);
}

// A small PNG whose header claims 8,000 x 8,000 pixels: its data could not
// fill that even at deflate's greatest ratio, so nothing is allocated for it.
TEST(ImageDecode, PngTooShortForItsSize) {
  Bytes b = testimg::png(testimg::solid(7, 5, 1, 2, 3));
  for (auto [at, v] : {std::pair{16, 8000u}, {20, 8000u}}) {
    const auto big = be32(v);
    std::copy(big.begin(), big.end(), b.begin() + at);
  }
  EXPECT_EQ(image::decode(b).message(), "failed to decode image: not enough image data");
}

TEST(ImageDecode, MutatedInputsNeverCrash) {
  std::mt19937 rng(27);
  auto src = sample();
  for (const auto& f : formats()) {
    const Bytes good = f.encode(src);
    for (int round = 0; round < 300; ++round) {
      Bytes b = good;
      switch (round % 3) {
        case 0: b.resize(rng() % b.size()); break;
        case 1:
          for (int k = 0; k < 4; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
          break;
        default: b[8 + rng() % (b.size() - 8)] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
      }
      auto r = image::decode(b);
      if (r.ok()) EXPECT_EQ(r->rgba.size(), std::size_t{r->width} * r->height * 4);
    }
  }
}

struct TempDir {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("kv-trace-" + std::to_string(getpid()));
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(ImageReadFile, RegularFilesOnly) {
  TempDir dir;
  const std::string file = (dir.path / "a.png").string();
  const std::string fifo = (dir.path / "pipe").string();
  const std::string missing = (dir.path / "missing.png").string();
  { std::ofstream(file) << "abc"; }
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto ok = image::read_file(file);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 3u);
  struct Row {
    std::string path, message;
  };
  const std::vector<Row> rows = {
      {missing, "failed to read " + missing + ": No such file or directory (os error 2)"},
      {dir.path.string(), "failed to read " + dir.path.string() + ": Is a directory (os error 21)"},
      {fifo, "failed to read " + fifo + ": not a regular file"},
      {"/dev/zero", "failed to read /dev/zero: not a regular file"},
  };
  for (const auto& row : rows) EXPECT_EQ(image::read_file(row.path).message(), row.message);
}

// A w x 3 PNG of one colour type and bit depth written by libpng, samples
// one per byte (two, big-endian, at 16 bits), with optional tRNS.
struct PngCase {
  const char* name;
  int type, depth;
  bool interlaced;
  std::vector<png_color> palette;
  std::vector<png_byte> palette_alpha;  // tRNS of a palette
  bool key = false;                      // tRNS of a grey or RGB image
  png_color_16 key_colour{};
};

Bytes write_png(const PngCase& c, std::uint32_t w, std::mt19937& rng) {
  const int channels = c.type == PNG_COLOR_TYPE_GRAY || c.type == PNG_COLOR_TYPE_PALETTE ? 1
                       : c.type == PNG_COLOR_TYPE_GRAY_ALPHA                            ? 2
                       : c.type == PNG_COLOR_TYPE_RGB                                   ? 3
                                                                                        : 4;
  const int bytes = c.depth == 16 ? 2 : 1;
  const unsigned top = c.type == PNG_COLOR_TYPE_PALETTE ? unsigned(c.palette.size()) : 1u << c.depth;
  std::vector<std::vector<png_byte>> rows(3, std::vector<png_byte>(std::size_t(w) * channels * bytes));
  for (auto& row : rows)
    for (std::size_t i = 0; i < row.size(); i += bytes) {
      const unsigned v = rng() % top;
      if (bytes == 2) row[i] = png_byte(v >> 8), row[i + 1] = png_byte(v);
      else row[i] = png_byte(v);
    }
  if (c.key) {  // keyed cases are 8 bits or fewer: the middle row starts with the key colour
    const png_uint_16 key[3] = {c.key_colour.red, c.key_colour.green, c.key_colour.blue};
    if (channels == 1) rows[1][0] = png_byte(c.key_colour.gray);
    else
      for (int k = 0; k < 3; ++k) rows[1][std::size_t(k)] = png_byte(key[k]);
  }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
    auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
    o->insert(o->end(), d, d + n);
  }, nullptr);
  png_set_IHDR(png, info, w, 3, c.depth, c.type, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!c.palette.empty()) png_set_PLTE(png, info, c.palette.data(), int(c.palette.size()));
  if (!c.palette_alpha.empty()) png_set_tRNS(png, info, c.palette_alpha.data(), int(c.palette_alpha.size()), nullptr);
  if (c.key) png_set_tRNS(png, info, nullptr, 0, &c.key_colour);
  png_write_info(png, info);
  if (c.depth < 8) png_set_packing(png);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Every colour type and depth reads into the same RGBA bytes as stb's
// reader gives: low depths scaled up, 16 bits cut to their high byte, tRNS
// as alpha, grey spread over red, green and blue.
TEST(ImageDecode, PngOfEveryKindReadsAsStbReadsIt) {
  std::mt19937 rng(9);
  png_color_16 grey_key{}, rgb_key{};
  grey_key.gray = 3;
  rgb_key.red = 3, rgb_key.green = 0, rgb_key.blue = 0;
  const std::vector<png_color> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}, {200, 100, 50}};
  const std::vector<PngCase> cases = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, {}, {}},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, {}, {}},
      {"grey 4 keyed", PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, true, grey_key},
      {"grey 8 keyed", PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, true, grey_key},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, {}, {}},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}},
      {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}},
      {"rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, false, {}, {}, true, rgb_key},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, {}, {}},
      {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, {}},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, colours, {}},
      {"palette 8, tRNS shorter than the palette", PNG_COLOR_TYPE_PALETTE, 8, true, colours, {0, 128}},
  };
  for (const auto& c : cases) {
    const Bytes file = write_png(c, 11, rng);
    auto ours = image::decode(file);
    ASSERT_TRUE(ours.ok()) << c.name << ": " << ours.message();
    int w = 0, h = 0, n = 0;
    stbi_uc* theirs = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    ASSERT_TRUE(theirs) << c.name;
    EXPECT_EQ(ours->width, std::uint32_t(w)) << c.name;
    EXPECT_EQ(ours->rgba, Bytes(theirs, theirs + std::size_t(w) * h * 4)) << c.name;
    if (c.key) EXPECT_EQ(ours->rgba[std::size_t(w) * 4 + 3], 0) << c.name;  // the keyed pixel is clear
    stbi_image_free(theirs);
  }
}

TEST(ImageResize, FiltersAndSides) {
  auto src = testimg::solid(4, 2, 0, 0, 0, 0);
  for (std::uint32_t x = 0; x < 4; ++x) testimg::set(src, x, 1, 200, 100, 50, 0);
  auto down = image::resize(src, 2, 1, image::Filter::triangle);
  ASSERT_EQ(down.rgba.size(), 8u);
  EXPECT_EQ(down.rgba[3], 0);    // alpha stays 0
  EXPECT_NEAR(down.rgba[0], 100, 1);  // RGB of transparent pixels is averaged, not dropped
  auto up = image::resize(src, 8, 4, image::Filter::catmull_rom);
  EXPECT_EQ(up.width, 8u);
  EXPECT_EQ(up.rgba.size(), 8u * 4 * 4);
  const std::vector<std::pair<double, std::uint32_t>> sides = {
      {0.2, 1}, {0.5, 1}, {2.5, 3}, {-7, 1}, {1e20, 4294967295u}, {std::nan(""), 1}};
  for (auto [v, want] : sides) EXPECT_EQ(image::scaled_side(v), want) << v;
}

}  // namespace
