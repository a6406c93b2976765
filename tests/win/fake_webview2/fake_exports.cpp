// The loader's exports. LUMETA_FAKE_WEBVIEW2_FAIL selects a failure: "version" (no runtime
// found), "environment" or "controller" (their creation completes with an error), "uri" (a
// request's address cannot be read), "deferral" (a request cannot be deferred), "response" (the
// first response cannot be made) or "responses" (no response can be made).
#include <objbase.h>

#include <cstring>
#include <string>

#include "com_object.h"
#include "fake_log.h"
#include "fake_objects.h"
#include "fake_queue.h"
#include "runtime_abi.h"

using namespace fake_webview2;
using platform::win::ComRef;

namespace {

std::wstring text_option(ICoreWebView2EnvironmentOptions* options,
                         HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
                         bool& is_null) {
  LPWSTR value = nullptr;
  (options->*get)(&value);
  is_null = value == nullptr;
  std::wstring out = value ? value : L"";
  CoTaskMemFree(value);
  return out;
}

// Logs each time a top-level window of the calling thread is shown.
LRESULT CALLBACK watch_shown(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGED &&
      (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW) &&
      !(GetWindowLongPtrW(call->hwnd, GWL_STYLE) & WS_CHILD)) {
    wchar_t title[256] = {};
    GetWindowTextW(call->hwnd, title, 256);
    log_event("window_shown", {{"title", json_text(title)}});
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

// The program probes the runtime once, on its main thread, before it makes any window: from
// here on the stand-in watches that thread's windows.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder, LPWSTR* version) {
  log_event("version", {{"browser_folder", json_text(browser_folder)}});
  static const HHOOK watching =
      SetWindowsHookExW(WH_CALLWNDPROC, watch_shown, nullptr, GetCurrentThreadId());
  (void)watching;
  if (setting(L"LUMETA_FAKE_WEBVIEW2_FAIL") == "version") {
    *version = nullptr;
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  static const wchar_t kVersion[] = L"120.0.2210.91";
  *version = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof kVersion));
  std::memcpy(*version, kVersion, sizeof kVersion);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  bool arguments_null = true, language_null = true, target_null = true;
  BOOL sso = TRUE;
  std::wstring arguments, language, target;
  if (options) {
    arguments = text_option(
        options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, arguments_null);
    language = text_option(options, &ICoreWebView2EnvironmentOptions::get_Language, language_null);
    target = text_option(
        options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, target_null);
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
  }
  // The options object must answer for its own interface and refuse others.
  void* queried = nullptr;
  const bool answers_own = options && SUCCEEDED(options->QueryInterface(
                                          ICoreWebView2EnvironmentOptions::kIid, &queried));
  if (queried) static_cast<IUnknown*>(queried)->Release();
  const bool refuses_other =
      options && options->QueryInterface(ICoreWebView2Environment::kIid, &queried) == E_NOINTERFACE;
  log_event("environment",
            {{"browser_folder", json_text(browser_folder)},
             {"user_data_folder", json_text(user_data_folder)},
             {"options", json_bool(options != nullptr)},
             {"arguments", arguments_null ? JsonValue{"null"} : json_text(arguments.c_str())},
             {"language", language_null ? JsonValue{"null"} : json_text(language.c_str())},
             {"target_version", target_null ? JsonValue{"null"} : json_text(target.c_str())},
             {"allow_sso", json_bool(sso)},
             {"query_interface", json_bool(answers_own && refuses_other)}});
  if (!handler) return E_POINTER;
  auto done = ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  const bool fail = setting(L"LUMETA_FAKE_WEBVIEW2_FAIL") == "environment";
  post([done, fail] {
    if (fail) {
      done->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
      return;
    }
    auto environment = make_environment();
    done->Invoke(S_OK, environment.get());
  });
  return S_OK;
}
