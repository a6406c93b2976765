// Where a web view keeps its website data: cookies, storage and cache.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "gobject_ptr.h"

namespace platform::detail {

// The user's data folder as the system finds it: `data_home` (XDG_DATA_HOME) when it is an
// absolute path, else .local/share in `home` (HOME) when that is absolute, else .local/share in
// the home that `entry_home` reads from the user's password entry. Relative values are never
// used. Absent when none of them gives a folder.
std::optional<std::string> user_data_folder(
    const char* data_home, const char* home,
    const std::function<std::optional<std::string>()>& entry_home);

// The home folder of the calling user's password entry, if there is one.
std::optional<std::string> password_entry_home();

// Why the engine cannot keep its website data in `profile_folder`, or absent when it can. A path
// that is not valid UTF-8 cannot be handed to the engine (it would fall back to the current
// directory).
std::optional<std::string> profile_folder_error(const std::string& profile_folder);

// A web context whose website data live in `profile_folder` (cookies in cookies.sqlite, the
// cache in cache/), or, without a folder, in the engine's own default place, cookies included.
// A folder must have passed profile_folder_error.
GObjectPtr<WebKitWebContext> make_web_context(const std::optional<std::string>& profile_folder);

}  // namespace platform::detail
