/*
 * Exercises the HTTP client against a scripted HTTPS server on the local machine. Each test that
 * fetches starts its own server, which also routes the client to it, then sets the routes and
 * looks at the exchange that comes back. Together they pin how a fetch reports its outcome: any
 * complete answer is ok whatever its status, and otherwise a fault says how far it got. The server
 * must be running before routes are set or requests counted.
 */
#include "app/online/http.h"

#include <gtest/gtest.h>

#include "online/https_server.h"
#include "online/test_hosts.h"

namespace {

using online_test::HttpsServer;

// A GET for a path on the routed site, with path starting with a slash. Tests change the returned
// request before sending it.
http::Request get(const std::string& path) {
  http::Request r;
  r.url = "https://" + online_test::site_host() + path;
  r.timeout = std::chrono::milliseconds(5000);
  return r;
}

TEST(Http, AnswersStatusHeadersAndBody) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  server.routes(R"({"/ok":{"body":"hello","headers":{"X-Thing":" a b "}},
                    "/gone":{"status":404,"body":"nope"},
                    "/moved":{"status":302,"headers":{"Location":"/ok"}},
                    "/odd":{"status":299,"body":""}})");
  struct Row {
    std::string path;
    long status;
    std::string body;
  } rows[] = {{"/ok", 200, "hello"}, {"/gone", 404, "nope"}, {"/moved", 302, ""}, {"/odd", 299, ""}};
  for (const Row& row : rows) {
    http::Exchange e = http::fetch(get(row.path));
    // ok() means that an answer arrived in full, so 404 and 302 pass here too.
    ASSERT_TRUE(e.ok()) << row.path << ": " << e.error;
    EXPECT_EQ(e.response.status, row.status) << row.path;
    EXPECT_EQ(e.response.body, row.body) << row.path;
  }
  http::Exchange e = http::fetch(get("/ok"));
  // The name is looked up without regard to case, and the spaces around the value are gone while
  // the inner one stays.
  EXPECT_EQ(e.response.header("x-thing").value_or("?"), "a b");
  EXPECT_EQ(e.response.content_length().value_or(0), 5u);
  EXPECT_EQ(server.requests().size(), 5u);  // the 302 was not followed
}

TEST(Http, StreamsChunksInOrderAndStops) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // The pauses keep the pieces apart on the wire, so that they reach on_chunk as 400, 400 and 200
  // bytes and are not merged.
  server.routes(R"({"/c":{"chunked":true,"chunks":[{"size":400,"pause":0.1},{"size":400,"pause":0.1},{"size":200}]}})");
  std::vector<std::size_t> sizes;
  http::Request r = get("/c");
  bool head_seen = false;
  r.on_head = [&](const http::Response& head) {
    head_seen = true;
    EXPECT_EQ(head.status, 200);
    // A chunked answer declares no length.
    EXPECT_FALSE(head.content_length());
    return true;
  };
  r.on_chunk = [&](std::string_view chunk) {
    EXPECT_TRUE(head_seen);
    sizes.push_back(chunk.size());
    return true;
  };
  http::Exchange e = http::fetch(r);
  ASSERT_TRUE(e.ok()) << e.error;
  EXPECT_EQ(sizes, (std::vector<std::size_t>{400, 400, 200}));
  // With on_chunk set the bytes go to the callback and are not also gathered in the body.
  EXPECT_TRUE(e.response.body.empty());

  // Returning false from either callback ends the fetch with the fault stopped, which keeps a
  // caller's choice apart from a network failure.
  r.on_chunk = [&](std::string_view) { return false; };
  EXPECT_EQ(http::fetch(r).fault, http::Fault::stopped);
  r.on_head = [](const http::Response&) { return false; };
  EXPECT_EQ(http::fetch(r).fault, http::Fault::stopped);
}

TEST(Http, CapsTheBodyByLengthAndByBytes) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  server.routes(R"({"/fixed":{"body":"0123456789"},
                    "/chunked":{"chunked":true,"chunks":[{"size":6},{"size":5}]}})");
  // The cap is inclusive: ten bytes pass with a cap of 10 and fail with 9. The chunked body adds
  // up to 6 + 5 = 11, so it fails at 10 although no length was declared.
  for (const char* path : {"/fixed", "/chunked"}) {
    http::Request r = get(path);
    r.max_body = 10;
    http::Exchange e = http::fetch(r);
    if (std::string(path) == "/fixed") {
      EXPECT_TRUE(e.ok()) << e.error;
      r.max_body = 9;
      e = http::fetch(r);
    }
    EXPECT_EQ(e.fault, http::Fault::too_large) << path;
  }
}

TEST(Http, FailuresSayWhereTheyHappened) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // Both routes wait three seconds, longer than the one-second timeout below. /slow is silent
  // before its answer starts, so it counts as unreachable. /stall has already sent ten bytes, so
  // its fault is body.
  server.routes(R"({"/slow":{"silence":3,"body":"late"},
                    "/stall":{"chunks":[{"size":10,"pause":3},{"size":10}]}})");
  struct Row {
    std::string url;
    http::Fault fault;
  } rows[] = {
      {"https://" + online_test::site_host() + "/slow", http::Fault::unreachable},
      {"https://" + online_test::site_host() + "/stall", http::Fault::body},
      {"http://" + online_test::site_host() + "/ok", http::Fault::unreachable},
      {"https://unmapped.example/ok", http::Fault::unreachable},
      {"not a url", http::Fault::unreachable},
  };
  for (const Row& row : rows) {
    http::Request r;
    r.url = row.url;
    r.timeout = std::chrono::milliseconds(1000);
    http::Exchange e = http::fetch(r);
    EXPECT_EQ(e.fault, row.fault) << row.url;
    // Each failure must carry a text as well as a fault.
    EXPECT_FALSE(e.error.empty()) << row.url;
  }
}

TEST(Http, PostsOnlyTheCallersHeaders) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // A method before the path limits the route to that method.
  server.routes(R"({"POST /p":{"status":201}})");
  http::Request r = get("/p");
  r.method = "POST";
  r.headers = {{"Content-Type", "application/json"}};
  r.body = std::string(2000, 'a');  // large enough for curl to send Expect by default
  http::Exchange e = http::fetch(r);
  ASSERT_TRUE(e.ok()) << e.error;
  EXPECT_EQ(e.response.status, 201);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, r.body);
  std::vector<std::string> names;
  for (const auto& [k, v] : seen[0].headers) names.push_back(k);
  // The full list in order, so an added header fails the test. Host and Content-Length are needed
  // for the request itself; curl's usual User-Agent, Accept and Expect must not appear.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Content-Type", "Content-Length"}));
}

TEST(Http, StatusTexts) {
  // 200 has no phrase of its own and gets the same placeholder as the unassigned 299.
  struct Row {
    long code;
    const char* text;
  } rows[] = {{404, "404 Not Found"}, {503, "503 Service Unavailable"}, {418, "418 I'm a teapot"},
              {299, "299 <unknown status code>"}, {200, "200 <unknown status code>"}};
  for (const Row& row : rows) EXPECT_EQ(http::status_text(row.code), row.text);
}

}  // namespace
