/*
 * Splits an address into its lower-cased scheme, its lower-cased authority without user
 * information, and everything after the authority.
 */
#include "platform/permissions/url_parts.h"

namespace platform {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<UrlParts> split_url(std::string_view url) {
  std::size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  std::string_view after = url.substr(sep + 3);
  // Web engines end the authority of http(s) addresses at a backslash too.
  std::size_t end = after.find_first_of("/?#\\");
  if (end == std::string_view::npos) end = after.size();
  std::string_view authority = after.substr(0, end);
  // Everything up to the last "@" is dropped, so "a@b@host" leaves "host".
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view rest = after.substr(end);
  return UrlParts{ascii_lower(url.substr(0, sep)), ascii_lower(authority),
                  rest.empty() ? std::string("/") : std::string(rest)};
}

}  // namespace platform
