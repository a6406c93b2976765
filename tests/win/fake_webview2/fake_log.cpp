/*
 * Builds JSON fragments as JsonValue strings and appends one-line event records to a log file.
 * Each log_event call looks up LUMETA_FAKE_WEBVIEW2_LOG again through setting(). It then opens the
 * file for appending, writes the whole line in one WriteFile and closes the file. The share flags
 * leave the file open to other readers and writers meanwhile.
 */
#include "fake_log.h"

#include <cstdio>
#include <vector>

#include "platform/os/wide_text.h"

namespace fake_webview2 {

JsonValue json_text(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return {out + "\""};
}

// A null pointer gives the bare literal null, not an empty string.
JsonValue json_text(const wchar_t* utf16) {
  return utf16 ? json_text(platform::win::to_utf8(utf16)) : JsonValue{"null"};
}

JsonValue json_number(long long value) {
  return {std::to_string(value)};
}

JsonValue json_bool(bool value) {
  return {value ? "true" : "false"};
}

JsonValue json_rect(const RECT& rect) {
  return {"[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
          std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]"};
}

HRESULT unexpected_call(std::string_view interface_name, std::string_view method) {
  log_event("unexpected_call",
            {{"interface", json_text(interface_name)}, {"method", json_text(method)}});
  return E_NOTIMPL;
}

// 32768 wide characters covers the longest value an environment variable can hold. The call
// returns 0 when the variable is unset or empty. A value that does not fit returns the size it
// would need, which is at least the buffer's size. Both cases give an empty result.
std::string setting(const wchar_t* name) {
  std::vector<wchar_t> value(32768);
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (n == 0 || n >= value.size()) return {};
  return platform::win::to_utf8(std::wstring_view(value.data(), n));
}

void log_event(std::string_view event,
               std::initializer_list<std::pair<std::string_view, JsonValue>> fields) {
  // Without a log path nothing is built or written.
  const std::string path = setting(L"LUMETA_FAKE_WEBVIEW2_LOG");
  if (path.empty()) return;
  std::string line = "{\"event\":" + json_text(event).json;
  for (const auto& [name, value] : fields) {
    line += "," + json_text(name).json + ":" + value.json;
  }
  line += "}\n";
  // OPEN_ALWAYS creates the file on the first event. With FILE_APPEND_DATA every write goes to the
  // end of the file.
  HANDLE file = CreateFileW(platform::win::to_wide(path).c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace fake_webview2
