// kv-invoke [--tagged] NAME ['JSON' | -]: runs one command through the real
// dispatcher without a window. The JSON answer goes to stdout (raw-byte
// answers as the bytes themselves), an error sentence to stderr with exit
// status 1. "-" reads the arguments from standard input, for payloads past
// the length of one command-line argument; --tagged writes a first line
// "json" or "bytes" saying which kind of answer follows.
//
// For the page tests, in builds with the HTTP client's test routing:
// KV_TEST_ROUTING_HOSTS (names separated by commas), KV_TEST_ROUTING_PORT and
// KV_TEST_ROUTING_CA send those hosts to a local server trusted by that CA.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <unistd.h>

#include "app/commands/dispatch.h"
#include "app/commands/tasks.h"
#include "app/online/http.h"

namespace {

std::string read_stdin() {
  std::string text;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, n);
  return text;
}

void route_tests_from_environment() {
  const char* hosts = std::getenv("KV_TEST_ROUTING_HOSTS");
  const char* port = std::getenv("KV_TEST_ROUTING_PORT");
  const char* ca = std::getenv("KV_TEST_ROUTING_CA");
  if (!hosts || !port || !ca) return;
  http::TestRouting routing{{}, std::atoi(port), ca};
  std::string names = hosts;
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t comma = names.find(',', at);
    if (comma == std::string::npos) comma = names.size();
    if (comma > at) routing.hosts.push_back(names.substr(at, comma - at));
    at = comma + 1;
  }
  http::set_test_routing(std::move(routing));
}

}  // namespace

int main(int argc, char** argv) {
  const bool tagged = argc > 1 && std::strcmp(argv[1], "--tagged") == 0;
  if (tagged) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kv-invoke [--tagged] NAME ['JSON' | -]\n");
    return 2;
  }
  route_tests_from_environment();
  static const config::AppContext context = config::generated_context(assets::embedded_table());
  static shutdown::CloseGuard guard;
  static open_files::PendingOpens pending;
  static host::Headless headless;
  static dispatch::App app{&context, &guard, &pending, &headless};

  std::promise<command::Answer> answered;
  auto future = answered.get_future();
  command::Call call;
  call.name = argv[1];
  if (argc == 3) call.payload.json = std::strcmp(argv[2], "-") == 0 ? read_stdin() : argv[2];
  call.reply = command::Responder([&answered](command::Answer a) { answered.set_value(std::move(a)); });
  if (!dispatch::invoke_dispatcher(app, call)) {
    call.reply(command::error_answer(dispatch::not_found(call.name)));
  }
  command::Answer answer = future.get();
  tasks::drain();
  switch (answer.kind) {
    case command::Answer::Kind::json:
      if (tagged) std::fputs("json\n", stdout);
      std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
      std::fputc('\n', stdout);
      return 0;
    case command::Answer::Kind::bytes:
      if (tagged) std::fputs("bytes\n", stdout);
      std::fwrite(answer.bytes.data(), 1, answer.bytes.size(), stdout);
      return 0;
    case command::Answer::Kind::error:
      std::fprintf(stderr, "%s\n", answer.text.c_str());
      return 1;
  }
  return 1;
}
