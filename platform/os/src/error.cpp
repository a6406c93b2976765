/*
 * Formats an operating system error code for failure texts.
 */
#include "error.h"

namespace platform::detail {

std::string describe_os_error(int code) {
  return os_error_message(code) + " (error " + std::to_string(code) + ")";
}

}  // namespace platform::detail
