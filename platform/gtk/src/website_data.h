// Where a web view keeps its website data: cookies, storage and cache.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <variant>

#include "gobject_ptr.h"

namespace platform::detail {

// A web context whose website data live in `profile_folder` (cookies in cookies.sqlite, the
// cache in cache/), or, without a folder, in the engine's own default persistent location. A
// folder whose path is not valid UTF-8 cannot be handed to the engine (it would fall back to the
// current directory): the result is then the error's description.
std::variant<GObjectPtr<WebKitWebContext>, std::string> make_web_context(
    const std::optional<std::string>& profile_folder);

}  // namespace platform::detail
