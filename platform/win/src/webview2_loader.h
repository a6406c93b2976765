// The WebView2 loader, loaded at run time from the program's own folder.
#pragma once

#include <windows.h>

#include "webview2_abi.h"

namespace platform::win {

class WebView2Loader {
 public:
  // Loads WebView2Loader.dll from beside the program (never from the search path) and asks it
  // once for the version of an installed runtime.
  WebView2Loader();
  WebView2Loader(const WebView2Loader&) = delete;
  WebView2Loader& operator=(const WebView2Loader&) = delete;

  // Whether the loader was found and reported an installed runtime.
  bool runtime_available() const { return runtime_available_; }
  // The loader's environment factory; null when the loader is missing.
  CreateEnvironmentWithOptionsFn create_environment() const { return create_environment_; }

 private:
  // Kept loaded for the life of the process: objects that it made may outlive our references.
  HMODULE module_ = nullptr;
  CreateEnvironmentWithOptionsFn create_environment_ = nullptr;
  bool runtime_available_ = false;
};

}  // namespace platform::win
