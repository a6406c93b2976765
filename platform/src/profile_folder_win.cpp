/*
 * Creates folders and joins paths with Win32 calls on UTF-16 paths, which are converted from UTF-8
 * first. Failures are described with the system's message for the error code.
 */
#include <windows.h>

#include "profile_folder.h"

namespace platform::detail {
namespace {

// Conversion is done twice, first to measure and then to fill; a failed conversion gives an empty
// string.
std::wstring wide(std::string_view text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  }
  return out;
}

// The system allocates the message buffer, which LocalFree releases. Trailing line breaks and
// spaces are trimmed. When no message is found, the result is just " (os error N)".
std::string describe_error(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr,
                                         0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text.data(), size,
                        nullptr, nullptr);
  }
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(code) + ")";
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // E.g. "C:\data" and "x" give "C:\data\x", while an empty folder gives "\x".
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path += name;
  return path;
}

std::optional<std::string> ensure_folder(const std::string& folder) {
  const std::wstring path = wide(folder);
  if (is_folder(path)) return std::nullopt;
  // Create each missing folder from the root down; one that exists already is fine. A drive
  // ("C:") or a share's root cannot be created and is skipped while it exists.
  for (std::size_t end = 0; end <= path.size(); ++end) {
    if (end != path.size() && !is_separator(path[end])) continue;
    const std::wstring part = path.substr(0, end);
    if (part.empty() || is_separator(part.back()) || part.back() == L':') continue;
    if (is_folder(part)) continue;
    if (!CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // ERROR_ALREADY_EXISTS is accepted only when a folder is now there, so a file already at
      // that path is an error.
      if (error != ERROR_ALREADY_EXISTS || !is_folder(part)) return describe_error(error);
    }
  }
  return std::nullopt;
}

}  // namespace platform::detail
