/*
 * Queues work in a file-level deque and posts one private message to a hidden message-only window.
 * That window's procedure runs the queued work in order when the thread's loop dispatches the
 * message.
 */
#include "fake_queue.h"

#include <windows.h>

#include <deque>
#include <utility>

namespace fake_webview2 {
namespace {

constexpr UINT kRunQueued = WM_APP + 1;
std::deque<std::function<void()>> queued;

LRESULT CALLBACK queue_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunQueued) return DefWindowProcW(window, message, wparam, lparam);
  // Drains everything, so one message may run the work of several posts, and the later messages
  // then find the queue empty.
  while (!queued.empty()) {
    auto work = std::move(queued.front());
    queued.pop_front();
    work();
  }
  return 0;
}

HWND queue_window() {
  // The window is made on the first post, so it belongs to the thread that posted first.
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = queue_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"FakeWebView2Queue";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, L"FakeWebView2Queue", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

}  // namespace

void post(std::function<void()> work) {
  queued.push_back(std::move(work));
  PostMessageW(queue_window(), kRunQueued, 0, 0);
}

}  // namespace fake_webview2
