// Splitting page addresses for origin checks and URL patterns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "scheme://authority/rest": the scheme and the authority in ASCII lower case, the authority
// without user information (it ends at the first "/", "?", "#" or "\"), the rest "/" when empty.
struct UrlParts {
  std::string scheme;
  std::string authority;
  std::string rest;
};

// Nothing when `url` has no "://" or an empty scheme.
std::optional<UrlParts> split_url(std::string_view url);

}  // namespace platform
