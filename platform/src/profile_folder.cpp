/*
 * Creates a folder and its missing parents through std::filesystem, and reports a failure as an OS
 * error's message with its code.
 */
#include "profile_folder.h"

namespace platform::detail {

std::string describe_os_error(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::optional<std::string> ensure_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // An existing folder needs no work.
  if (std::filesystem::is_directory(folder, error)) return std::nullopt;
  error.clear();
  std::filesystem::create_directories(folder, error);
  if (error) return describe_os_error(error);
  // A path that is still not a folder after creation is reported as not_a_directory.
  if (!std::filesystem::is_directory(folder, error)) {
    return describe_os_error(std::make_error_code(std::errc::not_a_directory));
  }
  return std::nullopt;
}

}  // namespace platform::detail
