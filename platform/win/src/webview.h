// A WebView2 web view filling its parent window. Creation completes asynchronously inside the
// event loop; a failure there is a fatal failure raised through the callback boundary.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "callback_boundary.h"
#include "platform/core/backend.h"
#include "platform/core/worker_pool.h"
#include "ui_thread_queue.h"
#include "webview2_loader.h"

namespace platform::win {

class WebView {
 public:
  // `created` runs once the runtime has made the web view's controller (and its windows) and
  // the web view is set up. The local origin's answers are computed by `workers` and handed back
  // through `ui`.
  WebView(HWND parent, detail::WebViewSpec spec, CallbackBoundary& boundary,
          std::function<void()> created, detail::WorkerPool& workers, UiThreadQueue& ui);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;
  // Closes the web view; completions that arrive later are dropped.
  ~WebView();

  // Starts creating the environment with the web view's profile folder and browser arguments.
  // Returns the error's description when the loader refuses at once.
  detail::Failure start(const WebView2Loader& loader);
  // Makes the web view cover the parent's client area.
  void fit_to_parent();
  // Moves the keyboard focus into the web view.
  void focus();
  // Tells the web view that its window moved on the screen, so that its pop-ups follow.
  void parent_moved();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// "runtime error: failed to create webview: " and the runtime's description of `hr`.
std::string webview_creation_error(HRESULT hr);

}  // namespace platform::win
