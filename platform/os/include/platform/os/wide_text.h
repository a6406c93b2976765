// Conversions between our UTF-8 texts and the UTF-16 texts of Windows calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::win {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// Owns a text that a COM call allocated with CoTaskMemAlloc.
class CoTaskText {
 public:
  CoTaskText() = default;
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;
  ~CoTaskText();
  LPWSTR* put();
  const wchar_t* get() const { return text_; }
  std::string utf8() const;

 private:
  LPWSTR text_ = nullptr;
};

// The system's message for an error code, without its line break.
std::string system_message(DWORD code);

// An error code as Windows writes it: "0x" and eight upper-case hex digits.
std::string hex_code(std::uint32_t code);

// The system's description of an HRESULT, followed by its code in hex.
std::string hresult_description(HRESULT hr);

}  // namespace platform::win
