// kv-invoke NAME ['JSON']: runs one command through the real dispatcher
// without a window. The JSON answer goes to stdout (raw-byte answers as the
// bytes themselves), an error sentence to stderr with exit status 1.
#include <cstdio>
#include <future>
#include <string>
#include <unistd.h>

#include "app/commands/dispatch.h"
#include "app/commands/tasks.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kv-invoke NAME ['JSON']\n");
    return 2;
  }
  static const config::AppContext context = config::generated_context(assets::embedded_table());
  static shutdown::CloseGuard guard;
  static open_files::PendingOpens pending;
  static host::Headless headless;
  static dispatch::App app{&context, &guard, &pending, &headless};

  std::promise<command::Answer> answered;
  auto future = answered.get_future();
  command::Call call;
  call.name = argv[1];
  call.payload.json = argc == 3 ? argv[2] : "";
  call.reply = command::Responder([&answered](command::Answer a) { answered.set_value(std::move(a)); });
  if (!dispatch::invoke_dispatcher(app, call)) {
    call.reply(command::error_answer(dispatch::not_found(call.name)));
  }
  command::Answer answer = future.get();
  tasks::drain();
  switch (answer.kind) {
    case command::Answer::Kind::json:
      std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
      std::fputc('\n', stdout);
      return 0;
    case command::Answer::Kind::bytes:
      std::fwrite(answer.bytes.data(), 1, answer.bytes.size(), stdout);
      return 0;
    case command::Answer::Kind::error:
      std::fprintf(stderr, "%s\n", answer.text.c_str());
      return 1;
  }
  return 1;
}
