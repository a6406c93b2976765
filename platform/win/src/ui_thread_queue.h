// Runs work on the thread that made the queue (the UI thread), from its message loop: worker
// threads hand their results back through it. Work still queued when the queue ends is dropped.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/core/posted_work.h"

namespace platform::win {

class UiThreadQueue {
 public:
  // Makes the queue's message-only window on the calling thread.
  UiThreadQueue();
  UiThreadQueue(const UiThreadQueue&) = delete;
  UiThreadQueue& operator=(const UiThreadQueue&) = delete;
  ~UiThreadQueue();

  // Queues `work` for the UI thread's loop. Callable from any thread.
  void post(std::function<void()> work);

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  detail::PostedWork queued_;
  HWND window_ = nullptr;
};

}  // namespace platform::win
