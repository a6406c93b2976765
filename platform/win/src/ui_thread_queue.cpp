/*
 * Runs work on the thread that made the queue, through a hidden message-only window that belongs
 * to that thread. post stores the work in queued_ and posts one message. The window procedure then
 * runs everything queued, so a message may find that an earlier message already ran its work.
 */
#include "ui_thread_queue.h"

#include <utility>

namespace platform::win {
namespace {

constexpr wchar_t kQueueClass[] = L"LumetaUiThreadQueue";
constexpr UINT kRunQueued = WM_APP + 0x51;

}  // namespace

UiThreadQueue::UiThreadQueue() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &UiThreadQueue::window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kQueueClass;
  RegisterClassExW(&window_class);  // fails harmlessly when a queue registered it before
  window_ = CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Without the window, post still stores work, but nothing runs it.
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiThreadQueue::~UiThreadQueue() {
  if (window_) DestroyWindow(window_);
}

void UiThreadQueue::post(std::function<void()> work) {
  queued_.push(std::move(work));
  if (window_) PostMessageW(window_, kRunQueued, 0, 0);
}

LRESULT CALLBACK UiThreadQueue::window_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == kRunQueued) {
    // The pointer stored at construction leads back to the queue; a window without one just
    // consumes the message.
    if (auto* queue = reinterpret_cast<UiThreadQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      queue->queued_.run_all();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace platform::win
