/*
 * Checks the application settings built into generated_context, and the update address made from
 * them. Both tests pass an empty asset table, so no packed front end is needed.
 */
#include "app/shell/config.h"

#include <gtest/gtest.h>

namespace {

TEST(Config, MainWindowAndIdentity) {
  const config::AppContext ctx = config::generated_context(assets::Table{});
  EXPECT_EQ(ctx.config.product_name, "Korvantile");
  EXPECT_EQ(ctx.config.version, "1.2.9");
  EXPECT_EQ(ctx.config.identifier, "com.fenwoldtrix.korvantile");
  EXPECT_EQ(ctx.config.identifier.size(), 26u);
  EXPECT_FALSE(ctx.config.content_security_policy);
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const config::WindowConfig& w = ctx.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Korvantile");
  EXPECT_EQ(w.url, "index.html");
  // Order is width, height, minimum width, minimum height; tying them compares all four at once.
  EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::make_tuple(1280, 832, 960, 640));
  EXPECT_FALSE(w.max_width);
  EXPECT_FALSE(w.max_height);
  EXPECT_TRUE(w.center);
  EXPECT_EQ(ctx.window_icon.size(), 4096u);
  EXPECT_EQ(ctx.package.crate_name, "pelmorastix");
}

TEST(Config, UpdateEndpointNamesThisPlatform) {
  const config::AppContext ctx = config::generated_context(assets::Table{});
  ASSERT_EQ(ctx.config.updater.endpoints.size(), 1u);
  const std::string& pattern = ctx.config.updater.endpoints[0];
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(pattern.rfind("https://", 0), 0u);
  std::string url = config::update_endpoint(pattern, "1.2.9");
  EXPECT_NE(url.find("/api/update/linux/x86_64/1.2.9"), std::string::npos) << url;
  // A remaining "{{" would mean a placeholder of the pattern was not filled in.
  EXPECT_EQ(url.find("{{"), std::string::npos);
}

}  // namespace
