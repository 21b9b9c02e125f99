/*
 * Exercises three pieces that commands rely on: the runner for blocking jobs, the ordered device
 * queue and the one-shot responder. A small helper turns the runner's callback into a return
 * value, so each expectation compares a finished result.
 */
#include "app/commands/tasks.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "app/commands/command.h"

namespace {

kv::Result<int> await_blocking(std::function<kv::Result<int>()> job) {
  std::promise<kv::Result<int>> p;
  auto f = p.get_future();
  // The callback writes through a reference to the local promise, so the wait below must come
  // before the return.
  tasks::run_blocking<int>(std::move(job), [&p](kv::Result<int> r) { p.set_value(std::move(r)); });
  return f.get();
}

TEST(Tasks, RunBlockingAnswersTheJobOrItsFailure) {
  EXPECT_EQ(*await_blocking([] { return kv::Result<int>(7); }), 7);
  EXPECT_EQ(await_blocking([] { return kv::Result<int>(kv::fail("own sentence")); }).message(), "own sentence");
  auto thrown = await_blocking([]() -> kv::Result<int> { throw std::runtime_error("boom"); });
  EXPECT_EQ(thrown.message(), "the operation ended unexpectedly: job panicked: boom");
  // An int carries no message, so only the fixed prefix can be compared.
  auto odd = await_blocking([]() -> kv::Result<int> { throw 42; });
  EXPECT_EQ(odd.message().rfind("the operation ended unexpectedly: ", 0), 0u);
  // Later jobs keep working.
  EXPECT_EQ(*await_blocking([] { return kv::Result<int>(8); }), 8);
}

TEST(Tasks, DeviceThreadKeepsArrivalOrder) {
  std::vector<int> seen;
  for (int i = 0; i < 50; ++i) tasks::on_device_thread([&seen, i] { seen.push_back(i); });
  // The jobs refer to seen, so it is read only after they have all run.
  tasks::drain();
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Responder, AnswersExactlyOnce) {
  std::vector<command::Answer> got;
  {
    command::Responder reply([&](command::Answer a) { got.push_back(std::move(a)); });
    // Copies share one answered state: the copy's "1" goes out, and the "2" sent through the
    // original is dropped.
    command::Responder copy = reply;
    copy(command::json_answer("1"));
    reply(command::json_answer("2"));
    EXPECT_TRUE(reply.answered());
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "1");
  // Dropped without an answer: the call is still answered.
  { command::Responder reply([&](command::Answer a) { got.push_back(std::move(a)); }); }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].kind, command::Answer::Kind::error);
}

}  // namespace
