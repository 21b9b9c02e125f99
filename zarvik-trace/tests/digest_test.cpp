/*
 * Traces generated pictures end to end and compares the SHA-256 of each resulting SVG with a
 * stored hex digest. Each case picks a picture kind, a size, a colour mode and a layering, and a
 * single changed output byte fails it.
 */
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
      {"flat colour (the benchmark's picture)", false, 1000, 750, ColorMode::color, Layering::separate, "a7c3208041122563ba6d4a479a6fe0a705253a4d6f0f6aabbd5bd486b0cb67ba"},
      {"flat colour stacked", false, 400, 300, ColorMode::color, Layering::layered, "7fd828d7b53a22c23180115fb23a0b53405b2c3fad2ea018391d0b48642078e6"},
      {"noisy colour", true, 400, 300, ColorMode::color, Layering::separate, "bd91493cd5c4c59b532091f0950b51c7bbddc93d9113dcc277391c75a46b522e"},
      {"noisy colour stacked", true, 400, 300, ColorMode::color, Layering::layered, "2909865aca831b1b88b2d2a9bc5f70359893b7c51892ee317b60eb0c664ac78a"},
      {"flat binary", false, 400, 300, ColorMode::binary, Layering::separate, "62f704cbc277c901db19360f57d251dd5bb6150516bc906642a5b577fbe0ad85"},
  };
  for (const auto& c : cases) {
    const auto bytes = testimg::png(c.noisy ? testimg::photo(c.w, c.h) : testimg::illustration(c.w, c.h));
    // Only the two fields set below differ from the defaults, so a changed default that affects
    // the SVG also changes these digests.
    TraceOptions o;
    o.color_mode = c.mode;
    o.layering = c.layering;
    auto out = trace_image(bytes, o);
    // A failed trace ends the test here, before out is dereferenced; a wrong digest is only
    // recorded, so the remaining cases still run.
    ASSERT_TRUE(out) << c.name << ": " << out.message();
    EXPECT_EQ(sha256::hex_digest(out->svg), c.digest) << c.name;
  }
}

}  // namespace
