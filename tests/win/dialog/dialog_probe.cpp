// Reads back the missing-runtime dialog of one program run: finds the top-level window titled
// "Error" that belongs to the process started from the program file given as the argument, and
// prints one JSON line with its title, owner and the texts of its controls. Exits with 1 when
// there is no such window.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_log.h"

using fake_webview2::json_bool;
using fake_webview2::json_text;

namespace {

struct Search {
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
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  if (!IsWindowVisible(window) || std::wstring(title) != L"Error") return TRUE;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  wchar_t full[MAX_PATH * 4];
  GetFullPathNameW(argv[1], MAX_PATH * 4, full, nullptr);
  Search search{full};
  EnumWindows(visit_top_level, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  std::vector<std::string> texts;
  EnumChildWindows(search.found, visit_child, reinterpret_cast<LPARAM>(&texts));
  std::string line = "{\"owner\":" + json_bool(GetWindow(search.found, GW_OWNER) != nullptr).json +
                     ",\"texts\":[";
  for (size_t i = 0; i < texts.size(); ++i) line += (i ? "," : "") + texts[i];
  line += "]}\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}
