#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "illustration.h"
#include "image_files.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-trace/trace.h"

namespace {

using namespace zarvik_trace;

// Traced documents pinned by digest: equal input must keep giving the same
// bytes, whatever is done to the quantiser's or tracer's speed.
TEST(TraceDigest, BenchmarkPicturesKeepTheirBytes) {
  struct Case {
    const char* name;
    bool noisy;
    std::uint32_t w, h;
    ColorMode mode;
    Layering layering;
    const char* digest;
  };
  const Case cases[] = {
      {"flat colour (the benchmark's picture)", false, 1000, 750, ColorMode::color, Layering::separate, "93389fd35a26a133009e1c35aecd8cffb3a4a3670c41356020af4d8424f3276e"},
      {"flat colour stacked", false, 400, 300, ColorMode::color, Layering::layered, "e4c46a91f61397c1cb65c50f4f56583ac2ba786a665d26bffd95f4a2f0b41ba6"},
      {"noisy colour", true, 400, 300, ColorMode::color, Layering::separate, "668a9e9e19766e58a2b82cd268fc53fc87683e6e324212e98c2453085b81f3ef"},
      {"noisy colour stacked", true, 400, 300, ColorMode::color, Layering::layered, "9ab6a8a81056ef86f3a76e5f2fc24966e9ab8e30cb37c3483e88496bd7f31e08"},
      {"flat binary", false, 400, 300, ColorMode::binary, Layering::separate, "adb52791d33fd9e7e1c7c18cc4a57d39f8981f86bb8a6247909bbdd82ef886aa"},
  };
  for (const auto& c : cases) {
    const auto bytes = testimg::png(c.noisy ? testimg::photo(c.w, c.h) : testimg::illustration(c.w, c.h));
    TraceOptions o;
    o.color_mode = c.mode;
    o.layering = c.layering;
    auto out = trace_image(bytes, o);
    ASSERT_TRUE(out) << c.name << ": " << out.message();
    EXPECT_EQ(sha256::hex_digest(out->svg), c.digest) << c.name;
  }
}

}  // namespace
