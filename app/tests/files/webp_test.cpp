/*
 * Runs the encode_webp command on a tiny PNG and judges the result by decoding it again with the
 * external dwebp tool, which must be on the PATH. The PNG travels as a JSON array of numbers, and
 * the reply's bytes go through a file in a TestDir to dwebp, whose PAM output is parsed back into
 * pixels and compared with the known colour and alphas. A second test sends broken input and
 * expects one fixed error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/webp.h"
#include "dispatch_call.h"
#include "testdir.h"

namespace {

// 3 x 2 RGBA in one colour (40, 120, 200) at alphas 255, 128, 0 / 255, 64, 255:
// one colour, since lossy WebP shares chroma between neighbouring pixels.
const std::vector<int> png_3x2 = {
    137, 80,  78,  71,  13,  10,  26,  10,  0,   0,  0,  13, 73,  72,  68,  82, 0,   0,   0,   3,   0,   0,
    0,   2,   8,   6,   0,   0,   0,   157, 116, 102, 26, 0,  0,   0,   23,  73, 68,  65,  84,  120, 156, 99,
    208, 168, 56,  241, 31,  136, 27,  128, 152, 129, 1,  202, 113, 0,  209, 0,  152, 98,  12,  46,  123, 156,
    92,  13,  0,   0,   0,   0,   73,  69,  78,  68,  174, 66, 96,  130};
const std::vector<int> alpha_3x2 = {255, 128, 0, 255, 64, 255};
const int rgb[3] = {40, 120, 200};

// Puts a comma before each element but the first, so {1,2} gives "[1,2]" and an empty vector gives
// "[]".
std::string json_bytes(const std::vector<int>& bytes) {
  std::string s = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) s += (i ? "," : "") + std::to_string(bytes[i]);
  return s + "]";
}

// An unanswered command becomes an error answer, so a test fails on its comparison instead of
// dereferencing an empty optional.
command::Answer call(const std::string& json) {
  auto a = dispatch_call(headless_app(), "encode_webp", json);
  return a ? *a : command::error_answer("<unhandled>");
}

struct Pam {
  int width = 0, height = 0, depth = 0;
  std::vector<unsigned char> pixels;
};

// The file decoded by Debian's dwebp into a PAM (RGBA).
Pam dwebp(const TestDir& dir, const std::vector<std::uint8_t>& webp) {
  spit(dir / "a.webp", std::string(webp.begin(), webp.end()));
  const std::string cmd = "dwebp -quiet -pam '" + (dir / "a.webp") + "' -o '" + (dir / "a.pam") + "'";
  // If dwebp fails or is not installed, the empty Pam has width 0, and the caller's width check
  // stops the test.
  if (std::system(cmd.c_str()) != 0) return {};
  std::istringstream in(slurp(dir / "a.pam"));
  Pam p;
  std::string word;
  // Reads the header word by word. Keys without a branch here, and their values, are read as plain
  // words and dropped.
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> p.width;
    if (word == "HEIGHT") in >> p.height;
    if (word == "DEPTH") in >> p.depth;
  }
  // Drops the single line feed after ENDHDR. Left in, it would become the first pixel byte: 25
  // bytes instead of 3 * 2 * 4 = 24, with each channel shifted by one.
  in.get();
  p.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return p;
}

TEST(EncodeWebp, PngWithAlphaBecomesAWebPFileDwebpDecodes) {
  TestDir dir;
  // Each fragment is spliced in before the closing brace: no quality, one below 1 and one above 1.
  // All three must still yield a decodable file with exact alpha.
  for (const char* quality : {"", ",\"quality\":0.95", ",\"quality\":7"}) {
    SCOPED_TRACE(quality);
    command::Answer a = call("{\"png\":" + json_bytes(png_3x2) + quality + "}");
    ASSERT_EQ(a.kind, command::Answer::Kind::bytes) << a.text;
    // The slices below read up to byte 12, so a shorter answer has to stop the test here.
    ASSERT_GE(a.bytes.size(), 12u);
    EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(a.bytes.begin() + 8, a.bytes.begin() + 12), "WEBP");
    Pam p = dwebp(dir, a.bytes);
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    ASSERT_EQ(p.depth, 4);
    ASSERT_EQ(p.pixels.size(), 24u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(p.pixels[i * 4 + 3], alpha_3x2[i]) << "alpha of pixel " << i;
      // Lossy colour: near, except under a clear pixel, where it is free.
      for (int c = 0; c < 3; ++c)
        if (alpha_3x2[i] == 255) EXPECT_NEAR(p.pixels[i * 4 + c], rgb[c], 24) << "pixel " << i << " channel " << c;
    }
  }
}

TEST(EncodeWebp, BytesThatAreNoPngFail) {
  // Keeps bytes 0 to 39, so the file ends before the compressed data, which starts at index 41.
  std::vector<int> cut(png_3x2.begin(), png_3x2.begin() + 40);
  std::vector<int> jpeg_head = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0};
  std::vector<int> bad_data = png_3x2;
  bad_data[41] = 0;  // the zlib header
  for (const auto& bytes : {std::vector<int>{}, cut, jpeg_head, bad_data}) {
    command::Answer a = call("{\"png\":" + json_bytes(bytes) + "}");
    EXPECT_EQ(a.kind, command::Answer::Kind::error);
    EXPECT_EQ(a.text, "Image encoding failed.");
  }
  // Argument errors are the decoder's own sentences, before any work.
  EXPECT_EQ(call("{}").text, "command encode_webp missing required key png");
}

}  // namespace
