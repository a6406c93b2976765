#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace platform::detail {

// Makes sure `folder` exists, creating it with every missing parent. Returns the I/O error's
// description when it cannot.
std::optional<std::string> ensure_folder(const std::filesystem::path& folder);

// The description of an operating-system error: its message and its code.
std::string describe_os_error(const std::error_code& error);

}  // namespace platform::detail
