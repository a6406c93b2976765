// Looks at one program run from outside, as another Windows process: finds the visible
// top-level window with the given title that belongs to the process started from the given
// program file, then
//   texts: prints one JSON line with the window's owner flag and the texts of its controls;
//   quit:  posts a quit message (with a non-zero code) to the window's thread.
// Exits with 1 when there is no such window.
//
// usage: window_probe.exe texts|quit <title> <program file>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_log.h"

using fake_webview2::json_bool;
using fake_webview2::json_text;

namespace {

struct Search {
  std::wstring title;
  std::wstring program;
  HWND found = nullptr;
};

std::wstring process_image(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH * 4];
  DWORD size = MAX_PATH * 4;
  const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return ok ? std::wstring(path, size) : std::wstring();
}

BOOL CALLBACK visit_top_level(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (!IsWindowVisible(window) || search->title != title) return TRUE;
  if (lstrcmpiW(process_image(window).c_str(), search->program.c_str()) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

BOOL CALLBACK visit_child(HWND child, LPARAM data) {
  auto* texts = reinterpret_cast<std::vector<std::string>*>(data);
  const int length = GetWindowTextLengthW(child);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(child, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  if (!text.empty()) texts->push_back(json_text(text.c_str()).json);
  return TRUE;
}

void print_texts(HWND window) {
  std::vector<std::string> texts;
  EnumChildWindows(window, visit_child, reinterpret_cast<LPARAM>(&texts));
  std::string line =
      "{\"owner\":" + json_bool(GetWindow(window, GW_OWNER) != nullptr).json + ",\"texts\":[";
  for (size_t i = 0; i < texts.size(); ++i) line += (i ? "," : "") + texts[i];
  line += "]}\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::wstring action = argv[1];
  wchar_t full[MAX_PATH * 4];
  GetFullPathNameW(argv[3], MAX_PATH * 4, full, nullptr);
  Search search{argv[2], full};
  EnumWindows(visit_top_level, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  if (action == L"texts") {
    print_texts(search.found);
    return 0;
  }
  if (action == L"quit") {
    const DWORD thread = GetWindowThreadProcessId(search.found, nullptr);
    return PostThreadMessageW(thread, WM_QUIT, 7, 0) ? 0 : 3;
  }
  return 2;
}
