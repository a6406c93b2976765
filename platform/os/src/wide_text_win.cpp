/*
 * Converts between UTF-8 and UTF-16 for Win32 calls, with one call to measure and one to fill. It
 * also owns COM task-memory strings and turns system error codes into trimmed messages and
 * hexadecimal text.
 */
#include "platform/os/wide_text.h"

#include <objbase.h>

namespace platform::win {

std::wstring to_wide(std::string_view utf8) {
  // A zero length is an error to the conversion call, so empty text returns here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

CoTaskText::~CoTaskText() {
  CoTaskMemFree(text_);
}

LPWSTR* CoTaskText::put() {
  // Frees a string from an earlier call before handing out the slot again.
  CoTaskMemFree(text_);
  text_ = nullptr;
  return &text_;
}

std::string CoTaskText::utf8() const {
  return text_ ? to_utf8(text_) : std::string();
}

std::string system_message(DWORD code) {
  LPWSTR buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  // n is 0 when no message exists, which leaves the view empty.
  std::wstring_view text(buffer ? buffer : L"", n);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  std::string out = to_utf8(text);
  // Freed only after to_utf8 has copied the text that the view points into.
  LocalFree(buffer);
  return out;
}

std::string hex_code(std::uint32_t code) {
  std::string out = "0x00000000";
  // Fills nibbles from the right: 0x1A writes 'A' at index 9, then '1' at index 8, giving
  // "0x0000001A"; zero leaves all eight digits as zeros.
  for (std::size_t i = out.size(); code != 0; code >>= 4) out[--i] = "0123456789ABCDEF"[code & 0xF];
  return out;
}

std::string hresult_description(HRESULT hr) {
  const std::string out = system_message(static_cast<DWORD>(hr));
  const std::string code = hex_code(static_cast<std::uint32_t>(hr));
  return out.empty() ? "error " + code : out + " (" + code + ")";
}

}  // namespace platform::win
