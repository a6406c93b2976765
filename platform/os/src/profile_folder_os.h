// The operating system's side of the profile folder (profile_folder_posix.cpp,
// profile_folder_win.cpp).
#pragma once

#include <optional>
#include <string>

namespace platform::detail {

// Creates `folder` with every missing parent unless it is a folder already. Returns the I/O
// error's description when it cannot.
std::optional<std::string> create_folders(const std::string& folder);

// Whether files can be created in the existing `folder`: absent when they can, otherwise the
// operating system's error code.
std::optional<int> write_error(const std::string& folder);

}  // namespace platform::detail
