#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// The web view's first address for a window's start page: "index.html" stands for the local
// origin's root, another relative path is joined to the root, an absolute address stays as is.
std::string start_address(std::string_view origin, std::string_view start_page);

}  // namespace platform::detail
