// A top-level window of the shell: created from a window definition, reporting close requests
// and its destruction, and holding the web view that fills it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <variant>

#include "callback_boundary.h"
#include "drop_target.h"
#include "platform/context/icon.h"
#include "platform/context/window_definition.h"
#include "webview.h"
#include "window_icon.h"

namespace platform::win {

// Registers the window class of the shell's windows; returns the system's error on failure.
DWORD register_window_class();
void unregister_window_class();

class NativeWindow {
 public:
  // Creates the window hidden, with the shell's drop target registered on it.
  static std::variant<std::unique_ptr<NativeWindow>, std::string> create(
      const WindowDefinition& definition, const DefaultWindowIcon* icon,
      CallbackBoundary& boundary);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  // Releases the web view and destroys the native window if it still exists.
  ~NativeWindow();

  const std::string& label() const { return label_; }
  HWND handle() const { return window_; }
  void set_web_view(std::unique_ptr<WebView> web_view);
  // Shows and (when the definition asks) focuses the window.
  void show();
  // Takes the file drops of the windows that the web view made inside this one.
  void cover_web_view_windows();

 private:
  friend DWORD register_window_class();
  NativeWindow(const WindowDefinition& definition, CallbackBoundary& boundary);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void apply_minimum_size(MINMAXINFO& info) const;

  std::string label_;
  CallbackBoundary& boundary_;
  double min_width_ = 0;
  double min_height_ = 0;
  bool visible_;
  bool focus_;
  bool maximized_;
  IconHandle icon_;
  HWND window_ = nullptr;
  std::unique_ptr<DropRegistration> drops_;
  std::unique_ptr<WebView> web_view_;
};

}  // namespace platform::win
