#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "dispatch_call.h"

namespace {

std::string base64_of(const std::vector<std::uint8_t>& b) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    const std::uint32_t v = std::uint32_t{b[i]} << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) |
                            (i + 2 < b.size() ? b[i + 2] : 0);
    for (int k = 0; k < 4; ++k) out += i + k <= b.size() ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// The JSON text of a success or the sentence of a failure.
std::string call(const std::string& name, const std::string& json) {
  auto a = dispatch_call(headless_app(), name, json);
  return a ? a->text : "<unhandled>";
}

// A whole PNG of 10^8 x 1 pixels (97 KB): within the pixel count, but a
// strip no artwork comes near. Every command that reads an image refuses
// it from its header, in the decoder's words.
TEST(ImageCommands, RefuseAStripOfAnExtremeSide) {
  const std::string path = std::string(KV_FIXTURES) + "/trace/strip-1e8x1.png";
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 90'000u);
  const std::string png = base64_of(bytes);
  const std::string refused =
      "image is too large (100000000 x 1 pixels): a side may be at most 32,768 pixels";
  struct Row {
    std::string name, args;
  };
  const std::vector<Row> rows = {
      {"vectorize_image", R"({"path":")" + path + R"(","opts":{}})"},
      {"vectorize_image", R"({"path":")" + path + R"(","opts":{"maxSize":0,"colorMode":"centerline"}})"},
      {"halftone_from_image", R"({"path":")" + path + R"(","opts":{"pattern":"hatch"}})"},
      {"halftone_from_png", R"({"png":")" + png + R"(","opts":{"pattern":"stipple"}})"},
      {"image_has_transparent_background", R"({"path":")" + path + R"("})"},
      {"transparent_cutout", R"({"path":")" + path + R"("})"},
  };
  for (const Row& row : rows) {
    const std::string got = call(row.name, row.args);
    EXPECT_NE(got.find(refused), std::string::npos) << row.name << ": " << got.substr(0, 300);
  }
}

}  // namespace
