/*
 * Shows a modal task dialog with no owner window, an error icon, an OK button and text that holds
 * a link. Hyperlinks are enabled, and on_notification opens a clicked link with its default
 * handler.
 */
#include "missing_runtime_dialog.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

namespace platform::win {
namespace {

constexpr wchar_t kContent[] =
    L"Could not find the WebView2 Runtime.\n\n"
    L"Make sure it is installed or download it from "
    L"<A href=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\n"
    L"You may have it installed on another user account, but it is not available for this one.\n";

// Opens a clicked link with its default handler; every notification is answered with S_OK, so
// the dialog stays open on a link click.
HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  // For this notification lparam is the href text of the clicked link.
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(nullptr, nullptr, reinterpret_cast<LPCWSTR>(lparam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.hInstance = nullptr;
  // Cancellation lets Escape and the close button dismiss the dialog the way OK does.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszMainInstruction = nullptr;
  config.pszContent = kContent;
  config.pfCallback = on_notification;
  // The pressed button and the result are not wanted, so every output pointer is null.
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace platform::win
