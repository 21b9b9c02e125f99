/*
 * Runs tasks on detached threads: a shared pool of workers, three one-thread queues that run their
 * tasks in the order pushed, and a fresh thread for each blocking job. They share one in-flight
 * count, raised before a task is handed over and lowered when it ends, and drain() waits for it to
 * reach zero.
 */
#include "app/commands/tasks.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tasks {
namespace {

// Counts every task from queueing to its end, for drain().
struct InFlight {
  std::mutex mutex;
  std::condition_variable idle;
  long count = 0;
  void add() {
    std::lock_guard lock(mutex);
    ++count;
  }
  void done() {
    std::lock_guard lock(mutex);
    if (--count == 0) idle.notify_all();
  }
};

InFlight& in_flight() {
  static InFlight* f = new InFlight;  // never destroyed: detached threads may outlive main
  return *f;
}

void run_counted(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // Bodies answer their own failures; a stray exception must not end the
    // process or the worker.
  }
  in_flight().done();
}

class Queue {
 public:
  Queue(int threads, const char* name) {
    for (int i = 0; i < threads; ++i) {
      std::thread t([this, name] {
        pthread_setname_np(pthread_self(), name);
        loop();
      });
      t.detach();
    }
  }
  void push(std::function<void()> task) {
    // Counted before the task is queued; otherwise a worker could finish it first and take the
    // count to -1, and drain() could miss a waiting task.
    in_flight().add();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs with the lock released, so a long task doesn't hold up push() or the queue's other
      // threads.
      run_counted(task);
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

Queue& workers() {
  // An unknown core count is reported as 0 and gives 2 threads; 16 cores give 8.
  static Queue* q = new Queue(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)), "kv-worker");
  return *q;
}

Queue& device() {
  static Queue* q = new Queue(1, "kv-device");
  return *q;
}

Queue& text() {
  static Queue* q = new Queue(1, "kv-text");
  return *q;
}

Queue& recovery() {
  static Queue* q = new Queue(1, "kv-recovery");
  return *q;
}

}  // namespace

void spawn(std::function<void()> task) { workers().push(std::move(task)); }

void on_device_thread(std::function<void()> task) { device().push(std::move(task)); }

void on_text_thread(std::function<void()> task) { text().push(std::move(task)); }

void on_recovery_thread(std::function<void()> task) { recovery().push(std::move(task)); }

void on_blocking_pool(std::function<void()> job) {
  in_flight().add();
  std::thread t([job = std::move(job)] {
    pthread_setname_np(pthread_self(), "kv-blocking");
    run_counted(job);
  });
  t.detach();
}

// Must not be called from inside a task: that task's own count would keep the total above zero.
void drain() {
  InFlight& f = in_flight();
  std::unique_lock lock(f.mutex);
  f.idle.wait(lock, [&] { return f.count == 0; });
}

}  // namespace tasks
