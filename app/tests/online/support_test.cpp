/*
 * Checks the support form from validation to posting. The first test builds payloads without a
 * server; the second sends one form repeatedly to a local HTTPS server whose single route is
 * replaced before each case, and reads both the recorded request and the resulting status. The
 * base address comes from the environment, so the test clears it first and later overrides it in
 * scopes.
 */
#include "app/online/support.h"

#include <gtest/gtest.h>

#include "app/online/site.h"
#include "online/https_server.h"
#include "online/test_hosts.h"
#include "testdir.h"

namespace {

using online_test::HttpsServer;
using support::SupportRequest;

// The kind is trimmed and lowercased, so " BUG\n" becomes "bug", and it is checked before the
// other fields: a wholly empty form gets the kind sentence. The dotted capital I (U+0130) does not
// turn into a plain i. Blank also covers the no-break and the ideographic space, so a message of
// only these is missing.
TEST(Support, ChecksTheFormBeforeAnything) {
  const std::string kind_sentence = "Choose what kind of message this is.";
  const std::string fields_sentence = "Your name, email and a message are required.";
  struct Row {
    SupportRequest request;
    std::string error;  // "" when accepted
    std::string kind;
  } rows[] = {
      {{" BUG\n", "Ann", "a@b", "", "Hi"}, "", "bug"},
      {{"QUESTION", "Ann", "a@b", "", "Hi"}, "", "question"},
      {{"bugs", "Ann", "a@b", "", "Hi"}, kind_sentence, ""},
      {{"feature request", "Ann", "a@b", "", "Hi"}, kind_sentence, ""},
      {{"", "", "", "", ""}, kind_sentence, ""},
      {{"QUEST\xc4\xb0ON", "Ann", "a@b", "", "Hi"}, kind_sentence, ""},
      {{"bug", "   ", "a@b", "", "Hi"}, fields_sentence, ""},
      {{"bug", "Ann", "a@b", "", "\xc2\xa0\xe3\x80\x80"}, fields_sentence, ""},
  };
  for (const Row& row : rows) {
    auto p = support::build_payload(row.request, "1.2.9");
    EXPECT_EQ(p ? "" : p.message(), row.error) << row.request.kind;
    if (p) EXPECT_EQ(p->kind, row.kind);
  }
  // The same wide spaces are trimmed from the ends, while the space inside "Hi there" stays. A
  // subject of only blanks becomes empty, which is allowed.
  auto p = support::build_payload({"bug", "\xc2\xa0 Ann \xe3\x80\x80", " a@b ", " \t ", " Hi there "}, "1.2.9");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "Ann");
  EXPECT_EQ(p->subject, "");
  EXPECT_EQ(p->message, "Hi there");
  EXPECT_FALSE(p->device_name.empty());

  auto from_array = json::from_json<SupportRequest>(R"(["bug","a","b","c","d"])");
  EXPECT_TRUE(from_array);
  // The subject may be empty but its key has to be present.
  auto missing = json::from_json<SupportRequest>(R"({"kind":"bug","name":"a","email":"b","message":"d"})");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("subject"), std::string::npos);
}

TEST(Support, PostsTheCompactPayloadAndMapsAnswers) {
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  ScopedEnv base("KORVANTILE_API_BASE_URL", nullptr);
  const SupportRequest form{" BUG\n", "Ann", "a@b", "Subj", "Hi"};

  // On success the answer's body is not needed, so one that is not JSON must do no harm.
  server.routes(R"({"POST /api/support":{"status":201,"body":"not json at all"}})");
  kv::Status sent = support::send_support_request(form, "1.2.9");
  ASSERT_TRUE(sent) << sent.message();
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "");
  EXPECT_EQ(seen[0].header("Expect"), "");
  // Comparing the raw beginning fixes the key order and the absence of spaces as well as the
  // values.
  EXPECT_TRUE(seen[0].body.starts_with(
      R"({"kind":"bug","name":"Ann","email":"a@b","subject":"Subj","message":"Hi","appVersion":"1.2.9","platform":"linux","osVersion":")"))
      << seen[0].body;
  EXPECT_NE(seen[0].body.find(R"(","arch":")"), std::string::npos);
  EXPECT_NE(seen[0].body.find(R"(","deviceName":")"), std::string::npos);

  // On a failure, an error string in the body is passed on word for word, even an empty one. If
  // the body is not JSON, has text after it, or holds a number or null as its error, a sentence
  // with the status takes its place.
  struct Row {
    std::string route;
    std::string error;  // "" with a success, or the empty sentence of the third row
  } rows[] = {
      {R"({"status":202,"body":"{\"error\":\"ignored\"}"})", ""},
      {R"({"status":400,"body":"{\"error\":\"Bad email\"}"})", "Bad email"},
      {R"({"status":400,"body":"{\"error\":\"\"}"})", ""},
      {R"({"status":500,"body":"<html>oops</html>"})", "The message could not be sent (500 Internal Server Error). Please try again."},
      {R"({"status":400,"body":"{\"error\":3}"})", "The message could not be sent (400 Bad Request). Please try again."},
      {R"({"status":400,"body":"{\"error\":\"x\"} tail"})", "The message could not be sent (400 Bad Request). Please try again."},
      {R"({"status":404,"body":"{\"error\":null}"})", "The message could not be sent (404 Not Found). Please try again."},
  };
  for (const Row& row : rows) {
    server.routes(R"({"POST /api/support":)" + row.route + "}");
    kv::Status s = support::send_support_request(form, "1.2.9");
    // The third row fails with an empty message, so the text alone cannot tell it from a success;
    // the status is checked separately.
    EXPECT_EQ(s.ok(), row.route.find("\"status\":202") != std::string::npos) << row.route;
    EXPECT_EQ(s ? "" : s.message(), row.error) << row.route;
  }

  {
    // The base is joined as it stands, so a trailing slash gives a path with two slashes, and the
    // route has to match that.
    ScopedEnv slash("KORVANTILE_API_BASE_URL", ("https://" + site::www_host() + "/").c_str());
    server.forget_requests();
    server.routes(R"({"POST //api/support":{"status":201}})");
    EXPECT_TRUE(support::send_support_request(form, "1.2.9"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "//api/support");
  }
  {
    ScopedEnv blank("KORVANTILE_API_BASE_URL", "  ");
    EXPECT_EQ(support::api_base_url(), "https://" + site::www_host());
  }
  // This host is not among the routed ones, so the request fails before any answer.
  ScopedEnv elsewhere("KORVANTILE_API_BASE_URL", "https://unmapped.example");
  EXPECT_EQ(support::send_support_request(form, "1.2.9").message(),
            "Could not reach " + site::maker_domain() + ". Check your internet connection and try again.");
}

}  // namespace
