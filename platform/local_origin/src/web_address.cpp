/*
 * Builds the start address: a start page containing "://" is used as given; otherwise the origin,
 * '/', and the page without its leading slashes.
 */
#include "platform/local_origin/web_address.h"

namespace platform::detail {

std::string start_address(std::string_view origin, std::string_view start_page) {
  if (start_page.find("://") != std::string_view::npos) return std::string(start_page);
  std::string address(origin);
  address += '/';
  while (!start_page.empty() && start_page.front() == '/') start_page.remove_prefix(1);
  // "index.html" is left off, so the start address ends at the origin's '/'.
  if (start_page != "index.html") address += start_page;
  return address;
}

}  // namespace platform::detail
