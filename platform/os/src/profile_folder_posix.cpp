#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "error.h"
#include "platform/os/profile_folder.h"
#include "profile_folder_os.h"

namespace platform::detail {
namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> create_folders(const std::string& folder) {
  if (is_folder(folder)) return std::nullopt;
  // Create each missing folder from the root down; one that exists already is fine.
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      return describe_os_error(errno);
    }
    if (end == std::string::npos) break;
  }
  // What stands at the folder's own name now: a folder, or the reason it is none (a symbolic
  // link that loops or dangles says so itself).
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return describe_os_error(errno);
  return S_ISDIR(info.st_mode) ? std::nullopt : std::optional(describe_os_error(ENOTDIR));
}

std::optional<int> write_error(const std::string& folder) {
  // Creating a file needs write and search permission, and a file system mounted read-write.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return std::nullopt;
}

}  // namespace platform::detail
