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
      {"flat colour (the benchmark's picture)", false, 1000, 750, ColorMode::color, Layering::separate, "58c0f9939fb05d7102b61d1189952453378becd09939dc0774f8baa56b73ff52"},
      {"flat colour stacked", false, 400, 300, ColorMode::color, Layering::layered, "193eec4a62edfea11a2e486f533d50656641d5dadeef18024f7b81f3e6e93759"},
      {"noisy colour", true, 400, 300, ColorMode::color, Layering::separate, "250966f392f86675622ca795b141b951214617ca0276b808c3c85b23ddd475e8"},
      {"noisy colour stacked", true, 400, 300, ColorMode::color, Layering::layered, "f35a1dea282a82aa562e54fe9d85ddfeaae07f4d23c3dc8547a8067866cd8873"},
      {"flat binary", false, 400, 300, ColorMode::binary, Layering::separate, "99029c6461e5a029922313ed5d7facf29aec7c264b1eb252f5c30b07b573f0e3"},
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
