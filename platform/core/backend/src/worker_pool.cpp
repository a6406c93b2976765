/*
 * Tasks wait in one queue under a mutex, and a condition variable wakes idle workers; each worker
 * takes the front task and runs it outside the lock. Ending sets the stopping flag and joins the
 * workers: the destructor lets them drain the queue first, while stop empties it beforehand.
 */
#include "platform/core/worker_pool.h"

#include <algorithm>
#include <utility>

namespace platform::detail {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  end(false);
}

void WorkerPool::stop() {
  end(true);
}

void WorkerPool::end(bool drop_waiting) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The swapped-out tasks are destroyed on the calling thread when end returns, after every
    // worker has been joined.
    if (drop_waiting) dropped.swap(tasks_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    // The joinable check lets stop and then the destructor both call end without joining a thread
    // twice.
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and every given task has been taken
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

std::size_t request_worker_count() {
  // hardware_concurrency may report 0, which gives 2; eight cores give 4.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

}  // namespace platform::detail
