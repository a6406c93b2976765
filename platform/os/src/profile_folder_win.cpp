#include <windows.h>

#include "error.h"
#include "platform/os/profile_folder.h"
#include "platform/os/wide_text.h"
#include "profile_folder_os.h"

namespace platform::detail {
namespace {

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path += name;
  return path;
}

std::optional<std::string> create_folders(const std::string& folder) {
  const std::wstring path = win::to_wide(folder);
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
      if (error != ERROR_ALREADY_EXISTS || !is_folder(part))
        return describe_os_error(static_cast<int>(error));
    }
  }
  return std::nullopt;
}

std::optional<int> write_error(const std::string& folder) {
  // Folder permissions are access control lists: the one sure answer is to create a file. The
  // probe is hidden, temporary and deleted when its handle is closed.
  const std::wstring probe = win::to_wide(
      join_path(folder, "lumeta-write-check-" + std::to_string(GetCurrentProcessId())));
  const HANDLE file = CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  CloseHandle(file);
  return std::nullopt;
}

}  // namespace platform::detail
