/*
 * Implements the WebView2 environment options as a COM object that holds each option as a wide
 * string or a BOOL. Setters store what they are given, and a null string becomes empty. Getters
 * hand out a fresh CoTaskMemAlloc copy through copy_out, or the BOOL directly.
 * make_environment_options converts the UTF-8 browser arguments to wide text and wraps a new
 * object in a ComRef.
 */
#include "environment_options.h"

#include <objbase.h>

#include <cstring>

#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

// The runtime frees what a getter returns with CoTaskMemFree.
HRESULT copy_out(const std::wstring& value, LPWSTR* out) {
  // A null out-pointer is refused before anything is allocated.
  if (!out) return E_POINTER;
  // The terminator is copied too: a 3-character value takes 4 wide characters, which is 8 bytes
  // with the 2-byte wchar_t of Windows.
  const size_t bytes = (value.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  // On allocation failure *out stays null and nothing is copied.
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, value.c_str(), bytes);
  return S_OK;
}

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    // A null pointer is refused with E_POINTER, as in the string getters.
    if (!allow) return E_POINTER;
    *allow = allow_sso_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    allow_sso_ = allow;
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  // The oldest runtime the program works with: the first generally available WebView2 runtime.
  // The loader compares it with the installed one, so it is never left empty.
  std::wstring target_version_ = L"86.0.616.0";
  BOOL allow_sso_ = FALSE;
};

}  // namespace

ComRef<ICoreWebView2EnvironmentOptions> make_environment_options(
    std::string_view browser_arguments) {
  return ComRef<ICoreWebView2EnvironmentOptions>::adopt(
      new EnvironmentOptions(to_wide(browser_arguments)));
}

}  // namespace platform::win
