#pragma once
// The task runtime: worker threads for asynchronous commands, a blocking pool
// for heavy jobs, one device thread on which the slow synchronous commands
// run one at a time in arrival order, off the window's thread, and a text
// thread that does the same for the font and outline commands, so lettering
// never waits behind a device (a plot being streamed takes minutes), and a
// recovery thread on which the crash-recovery snapshot is staged, written,
// read and cleared in arrival order (a snapshot of large projects takes a
// noticeable time to write and sync, which the window must not wait for).
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "zarvik-core/base/result.h"

namespace tasks {

// Created on first use and shared by the whole process.
void spawn(std::function<void()> task);         // a worker
void on_device_thread(std::function<void()> task);
void on_text_thread(std::function<void()> task);
void on_recovery_thread(std::function<void()> task);

// Runs a job on the blocking pool (a thread of its own while it runs).
void on_blocking_pool(std::function<void()> job);

// Runs the job on the blocking pool and hands its result to `done` there. A
// job that throws yields "the operation ended unexpectedly: {}" with the
// failure's description; `done` is called exactly once either way.
template <class T, class Job, class Done>
void run_blocking(Job job, Done done) {
  on_blocking_pool([job = std::move(job), done = std::move(done)]() mutable {
    std::optional<kv::Result<T>> result;
    std::string failure;
    try {
      result.emplace(job());
    } catch (const std::exception& e) {
      failure = std::string("job panicked: ") + e.what();
    } catch (...) {
      failure = "job panicked with an unknown failure";
    }
    done(result ? std::move(*result) : kv::Result<T>(kv::fail("the operation ended unexpectedly: " + failure)));
  });
}

// Waits until every queued and running task has finished (kv-invoke and tests).
void drain();

}  // namespace tasks
