/*
 * On POSIX, the message is strerror's text for the errno value.
 */
#include <cstring>

#include "error.h"

namespace platform::detail {

std::string os_error_message(int code) {
  return std::strerror(code);
}

}  // namespace platform::detail
