// The Windows backend: Win32 windows, WebView2 web views, the thread's message loop.
#include <windows.h>

#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "callback_boundary.h"
#include "dpi.h"
#include "missing_runtime_dialog.h"
#include "native_window.h"
#include "platform/core/backend.h"
#include "platform/core/loop_guard.h"
#include "platform/core/worker_pool.h"
#include "platform/os/wide_text.h"
#include "ui_thread_queue.h"
#include "webview.h"
#include "webview2_loader.h"

namespace platform::detail {
namespace {

using win::NativeWindow;

// OLE on the main thread: its single-threaded COM apartment, which the web views need, and the
// drag-and-drop service that the windows' drop targets need.
class ComApartment {
 public:
  ComApartment() : result_(OleInitialize(nullptr)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

class WinBackend final : public Backend, public win::CallbackBoundary {
 public:
  explicit WinBackend(std::unique_ptr<ComApartment> apartment) : apartment_(std::move(apartment)) {}
  ~WinBackend() override {
    host_ = nullptr;
    windows_.clear();
    win::unregister_window_class();
  }

  bool runtime_available() const override { return loader_.runtime_available(); }
  std::optional<std::string> local_data_folder() const override;
  // The folder is converted from the system's UTF-16 names, which every path here is.
  Failure profile_folder_error(const std::string&) const override { return std::nullopt; }
  Failure create_window(const WindowDefinition& definition, const DefaultWindowIcon* icon) override;
  Failure create_webview(const std::string& label, WebViewSpec spec) override;
  void show_missing_runtime_dialog() override { win::show_missing_runtime_dialog(); }
  void destroy_window(const std::string& label) override;
  int run(LoopHost& host) override;
  void quit(int code) override;
  void release_all() override;

 private:
  void guarded(const std::function<void()>& fn) override {
    guard_.call(fn, [] { PostQuitMessage(0); });
  }
  void close_requested(const std::string& label) override {
    if (host_) guarded([&] { host_->on_close_requested(label); });
  }
  void destroyed(const std::string& label) override {
    if (host_) guarded([&] { host_->on_destroyed(label); });
  }
  void drag_drop(const std::string& label, DragDropEvent event) override {
    if (host_) guarded([&] { host_->on_drag_drop(label, std::move(event)); });
  }

  std::unique_ptr<ComApartment> apartment_;
  // The workers end before the queue that takes their results, and both after the windows.
  win::UiThreadQueue ui_queue_;
  WorkerPool workers_{request_worker_count()};
  win::WebView2Loader loader_;
  std::map<std::string, std::unique_ptr<NativeWindow>> windows_;
  LoopHost* host_ = nullptr;
  LoopGuard guard_;
  std::optional<int> exit_code_;
};

// FOLDERID_LocalAppData, our own constant: the system's comes with a library of thousands of them.
constexpr GUID kLocalAppDataFolder = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

std::optional<std::string> WinBackend::local_data_folder() const {
  win::CoTaskText folder;
  if (FAILED(SHGetKnownFolderPath(kLocalAppDataFolder, 0, nullptr, folder.put())) ||
      !folder.get()) {
    return std::nullopt;
  }
  return folder.utf8();
}

Failure WinBackend::create_window(const WindowDefinition& definition,
                                  const DefaultWindowIcon* icon) {
  auto created = NativeWindow::create(definition, icon, *this);
  if (auto* error = std::get_if<std::string>(&created)) return *error;
  windows_[definition.label] = std::move(std::get<std::unique_ptr<NativeWindow>>(created));
  return std::nullopt;
}

Failure WinBackend::create_webview(const std::string& label, WebViewSpec spec) {
  const auto found = windows_.find(label);
  if (found == windows_.end() || !found->second->handle()) {
    return "runtime error: failed to create webview: no window \"" + label + "\"";
  }
  NativeWindow& window = *found->second;
  // The window stays hidden until the runtime has made the web view's controller: a web view
  // that the runtime refuses ends the program without a window ever shown.
  auto web_view = std::make_unique<win::WebView>(
      window.handle(), std::move(spec), *this,
      [&window] {
        window.cover_web_view_windows();
        window.show();
      },
      workers_, ui_queue_);
  if (auto error = web_view->start(loader_)) return error;
  window.set_web_view(std::move(web_view));
  return std::nullopt;
}

void WinBackend::destroy_window(const std::string& label) {
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  // Out of the store first: the destruction reports back while it runs.
  std::unique_ptr<NativeWindow> window = std::move(found->second);
  windows_.erase(found);
  window.reset();
}

int WinBackend::run(LoopHost& host) {
  host_ = &host;
  guarded([&] { host.on_ready(); });
  MSG message;
  while (!guard_.failed() && !exit_code_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // a quit message, or no queue to read
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  host_ = nullptr;
  guard_.rethrow_if_failed();
  return exit_code_.value_or(0);
}

void WinBackend::quit(int code) {
  if (exit_code_) return;
  exit_code_ = code;
  // Wakes the loop (and ends any modal loop that runs inside it).
  PostQuitMessage(code);
}

void WinBackend::release_all() {
  host_ = nullptr;
  windows_.clear();
}

}  // namespace

std::variant<std::unique_ptr<Backend>, std::string> create_backend() {
  win::make_process_dpi_aware();
  auto apartment = std::make_unique<ComApartment>();
  if (FAILED(apartment->result())) {
    return "failed to initialize OLE: " + win::hresult_description(apartment->result());
  }
  if (const DWORD error = win::register_window_class()) {
    return "failed to register the window class: " +
           win::hresult_description(HRESULT_FROM_WIN32(error));
  }
  return std::unique_ptr<Backend>(new WinBackend(std::move(apartment)));
}

std::string_view local_origin() {
  return "http://lumeta.localhost";
}

std::string_view bridge_post_function() {
  return "window.chrome.webview.postMessage.bind(window.chrome.webview)";
}

}  // namespace platform::detail
