/*
 * Loads WebView2Loader.dll by full path from the executable's folder and looks up two exports. The
 * environment factory is kept for WebView::start, and the version query is called once to set
 * runtime_available. Each failed step leaves the later members null or false.
 */
#include "webview2_loader.h"

#include <string>

#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

// Buffer doubles while the name fills it exactly, e.g. 260 characters in 260 → retry with 520;
// result keeps the trailing separator.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

WebView2Loader::WebView2Loader() {
  const std::wstring folder = program_folder();
  if (folder.empty()) return;
  const std::wstring path = folder + L"WebView2Loader.dll";
  // With a full path, this flag makes the loader's own dependencies resolve from its folder.
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) return;
  create_environment_ = export_of<CreateEnvironmentWithOptionsFn>(
      module_, "CreateCoreWebView2EnvironmentWithOptions");
  auto get_version = export_of<GetAvailableBrowserVersionStringFn>(
      module_, "GetAvailableCoreWebView2BrowserVersionString");
  if (!get_version || !create_environment_) return;
  CoTaskText version;
  // Available only when the query succeeds and yields a non-null version string.
  runtime_available_ = SUCCEEDED(get_version(nullptr, version.put())) && version.get();
}

}  // namespace platform::win
