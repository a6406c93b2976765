// The narrow interface between the portable shell core and one native backend (GTK + WebKitGTK
// on Linux, Win32 + WebView2 on Windows). Exactly one backend is linked into a build; it
// provides the free functions at the bottom.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/context/icon.h"
#include "platform/context/window_definition.h"
#include "platform/core/app.h"
#include "platform/local_origin/answer.h"

namespace platform::detail {

// An error description; absent means success.
using Failure = std::optional<std::string>;

// Called by the backend from inside its event loop, on the main thread. Every call may raise a
// FatalFailure: the backend calls through guard_callback (loop_guard.h), which catches it at the
// callback's boundary, stops the loop and re-raises it once the loop has returned.
class LoopHost {
 public:
  virtual ~LoopHost() = default;
  // Once, when the loop starts, before it handles its first message.
  virtual void on_ready() = 0;
  // The user asked to close a window (close button, Alt+F4, window manager).
  virtual void on_close_requested(const std::string& label) = 0;
  // A native window is gone.
  virtual void on_destroyed(const std::string& label) = 0;
  // Files are dragged onto the window `label`: the shell's own drop handling, never the web
  // view's.
  virtual void on_drag_drop(const std::string& label, DragDropEvent event) = 0;
};

struct WebViewSpec {
  // The first address: the local origin's root for the default start page.
  std::string start_url;
  // The web view's persistent profile folder (UTF-8), or absent for the runtime's own default.
  std::optional<std::string> data_folder;
  // Arguments for the web engine's browser process (WebView2).
  std::string browser_arguments;
  // Installed in every document the web view loads.
  std::string bridge_script;
  // Answers a request on the local origin (full request address). May run on any thread.
  std::function<LocalAnswer(std::string_view url)> answer_local;
  // A message posted by the bridge script, with the calling page's address; returns script to
  // evaluate in that page, or nothing.
  std::function<std::optional<std::string>(std::string_view message, std::string_view page_url)>
      on_message;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Whether a web view runtime is installed (probed once, when the backend was created).
  virtual bool runtime_available() const = 0;
  // The user's folder for local application data (LocalAppData on Windows, the XDG data home on
  // Linux) as a UTF-8 path, or absent when it cannot be resolved.
  virtual std::optional<std::string> local_data_folder() const = 0;
  // Why the web view cannot keep its data in the profile folder `folder`, checked before
  // anything is created there; absent when it can.
  virtual Failure profile_folder_error(const std::string& folder) const = 0;

  // Creates the native window for `definition`, with `icon` as its icon when present.
  virtual Failure create_window(const WindowDefinition& definition,
                                const DefaultWindowIcon* icon) = 0;
  // Creates the web view of the window `label`. May complete asynchronously inside the loop; a
  // later failure is raised as a fatal failure through the guard.
  virtual Failure create_webview(const std::string& label, WebViewSpec spec) = 0;
  // The modal dialog about a missing web view runtime; returns when it is dismissed.
  virtual void show_missing_runtime_dialog() = 0;
  // Releases the window `label` and its web view; the native window is destroyed, which
  // reports on_destroyed.
  virtual void destroy_window(const std::string& label) = 0;

  // Runs the loop on the calling thread: on_ready first, then messages until quit(); returns the
  // exit code. A quit message from elsewhere ends it with 0.
  virtual int run(LoopHost& host) = 0;
  // Ends the loop with `code` once it is not handling events.
  virtual void quit(int code) = 0;
  // Releases what the backend still tracks for each web view and window (the exit event).
  virtual void release_all() = 0;
};

// Implemented by the linked backend.
// Creates the event loop on the calling thread and probes the web view runtime.
std::variant<std::unique_ptr<Backend>, std::string> create_backend();
// The local origin, scheme "://" host, without a trailing '/'.
std::string_view local_origin();
// A JavaScript expression for a function that posts one text message to the shell.
std::string_view bridge_post_function();

}  // namespace platform::detail
