// The stand-in loader's log: one JSON object per line, appended to the file named by the
// environment variable LUMETA_FAKE_WEBVIEW2_LOG (nothing is written without it).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace fake_webview2 {

// A field value already written as JSON.
struct JsonValue {
  std::string json;
};
JsonValue json_text(std::string_view utf8);
JsonValue json_text(const wchar_t* utf16);  // null gives JSON null
JsonValue json_number(long long value);
JsonValue json_bool(bool value);
JsonValue json_rect(const RECT& rect);  // [left, top, right, bottom]

void log_event(std::string_view event,
               std::initializer_list<std::pair<std::string_view, JsonValue>> fields);

// Logs a call that reached a method which the program has no reason to call ("unexpected_call",
// naming the interface and the method) and returns E_NOTIMPL. The program calls each method
// through its own declarations: a call that lands here usually means a slot out of place.
HRESULT unexpected_call(std::string_view interface_name, std::string_view method);

// The value of an environment variable that controls the stand-in, or empty.
std::string setting(const wchar_t* name);

}  // namespace fake_webview2
