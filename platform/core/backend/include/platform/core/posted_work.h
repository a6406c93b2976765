// Work that any thread hands to the thread running a loop: queued under a lock, and taken out
// whole by that thread, which runs it (or destroys it unrun) outside the lock. Each backend wakes
// its loop in its own way; this is the part they share.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace platform::detail {

class PostedWork {
 public:
  // Callable from any thread.
  void push(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(work));
  }

  bool empty() {
    std::lock_guard lock(mutex_);
    return queued_.empty();
  }

  // Runs what is queued now, in order; work posted meanwhile waits for the next call.
  void run_all() {
    for (auto& work : take()) work();
  }

  // Destroys what is queued without running it.
  void drop() { take(); }

 private:
  std::deque<std::function<void()>> take() {
    std::deque<std::function<void()>> taken;
    std::lock_guard lock(mutex_);
    taken.swap(queued_);
    return taken;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace platform::detail
