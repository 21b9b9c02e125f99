// The online commands as the front end calls them: through the dispatcher,
// with their argument decoding, on the task runtime.
#include <gtest/gtest.h>

#include <future>

#include "dispatch_call.h"
#include "app/online/site.h"
#include "online/https_server.h"
#include "online/test_hosts.h"
#include "testdir.h"
#include "zarvik-core/base/sha256.h"

namespace {

// The app keeps pointers to the context, guard, pending opens and host, so it is declared after
// them and none of them may move. The environment entries come before the context, so it is made
// with them in place.
struct Fixture {
  TestDir home;
  ScopedEnv xdg{"XDG_CONFIG_HOME", home.path.c_str()};
  ScopedEnv manifest{"LIBRARY_MANIFEST_URL", nullptr};
  ScopedEnv base{"KORVANTILE_API_BASE_URL", nullptr};
  config::AppContext context = config::generated_context(assets::Table{});
  shutdown::CloseGuard guard;
  open_files::PendingOpens pending;
  host::Headless host;
  dispatch::App app{&context, &guard, &pending, &host};

  // Folds the three outcomes into one string: a marker when no command has that name, the text
  // with an "error: " prefix, or the plain text.
  std::string call(const std::string& name, const std::string& json) {
    auto a = dispatch_call(app, name, json);
    if (!a) return "<unhandled>";
    return (a->kind == command::Answer::Kind::error ? "error: " : "") + a->text;
  }
};

TEST(OnlineCommands, DecodeRunAndAnswer) {
  Fixture f;
  online_test::HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // The manifest is JSON inside a JSON string, hence the escaped quotes.
  server.routes(R"({"/api/library":{"body":"{\"updatedAt\":\"u\",\"items\":[{\"id\":\"a\",\"title\":\"A\",\"categoryId\":\"c\",\"url\":\"https://)" +
                site::www_host() + R"(/a.svg\"}]}"},"/a.svg":{"body":"<svg/>"},"POST /api/support":{"status":204,"length":false}})");

  // A null force counts as not given, and this first call fetches live because the folder has no
  // cache yet.
  EXPECT_EQ(f.call("library_catalog", R"({"force":null})"),
            R"({"updatedAt":"u","categories":[],"items":[{"id":"a","title":"A","categoryId":"c","tags":[],"url":"https://)" +
                site::www_host() + R"(/a.svg","width":null,"height":null,"bytes":0,"updatedAt":""}],"source":"live","error":null})");
  // A value of the wrong type is an error and is not read as true.
  EXPECT_NE(f.call("library_catalog", R"({"force":"yes"})").find("error: "), std::string::npos);
  // Leaving force out is allowed, and the cache from the first call now answers.
  EXPECT_TRUE(f.call("library_catalog", "{}").ends_with(R"("source":"cached","error":null})"));
  EXPECT_EQ(f.call("library_item_svg", R"({"id":"a"})"),
            R"({"svg":"<svg/>","hash":")" + sha256::hex_digest("<svg/>") + "\"}");
  EXPECT_NE(f.call("library_item_svg", "{}").find("error: "), std::string::npos);

  // The request may be an array in field order, here with an empty subject, and a success without
  // content is answered as null.
  EXPECT_EQ(f.call("send_support_request", R"({"request":["bug","Ann","a@b","","Hi"]})"), "null");
  // In the object form, the form's own check supplies the error text.
  EXPECT_EQ(f.call("send_support_request", R"({"request":{"kind":"bugs","name":"A","email":"e","subject":"","message":"m"}})"),
            "error: Choose what kind of message this is.");
  // The built-in update host is not one the test routes to.
  EXPECT_TRUE(f.call("check_for_update", "{}").starts_with("error: Could not fetch a valid release answer"));
}

}  // namespace
