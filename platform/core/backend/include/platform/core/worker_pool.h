// A small pool of worker threads that runs tasks in the order they were given, several at once.
// The pool's end waits for the tasks already given and joins its threads, so nothing that a task
// refers to may go before the pool. `stop` ends it sooner: tasks not yet started are dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Queues `task` for the next free worker. Callable from any thread. Once the pool is
  // stopping, the task is dropped (destroyed on the calling thread, never run).
  void submit(std::function<void()> task);

  // Takes no more tasks, drops those not yet started, waits for those being run and joins the
  // workers. Called by the thread that made the pool, not by a task; safe to call again.
  void stop();

 private:
  void work();
  void end(bool drop_waiting);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The number of workers for answering requests: the machine's cores, between 2 and 4.
std::size_t request_worker_count();

}  // namespace platform::detail
