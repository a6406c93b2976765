// The web view's profile folder: joining a folder and a name, and making sure the folder exists.
// Paths are UTF-8 texts; the operating system's own calls do the work (no std::filesystem, which
// would more than double the Windows program's size).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// `folder` joined with one more path component.
std::string join_path(std::string_view folder, std::string_view name);

// Makes sure `folder` exists, creating it with every missing parent, and that files can be
// created in it. Returns the I/O error's description when it cannot be created, or a description
// naming the folder when it exists but cannot be written.
std::optional<std::string> ensure_folder(const std::string& folder);

}  // namespace platform::detail
