#include "platform/os/profile_folder.h"

#include "error.h"
#include "profile_folder_os.h"

namespace platform::detail {

std::optional<std::string> ensure_folder(const std::string& folder) {
  if (auto error = create_folders(folder)) return error;
  // A folder that cannot be written (a read-only file system, no permission) would lose the web
  // view's data without a word.
  if (auto code = write_error(folder)) {
    return "the profile folder " + folder + " cannot be written: " + describe_os_error(*code);
  }
  return std::nullopt;
}

}  // namespace platform::detail
