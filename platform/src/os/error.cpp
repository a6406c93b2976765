/*
 * Formats an OS error code as its message followed by its number, in a display form and a debug
 * form.
 */
#include "os/error.h"

namespace platform::detail {

std::string describe_os_error(int code) {
  return os_error_message(code) + " (os error " + std::to_string(code) + ")";
}

std::string debug_os_error(int code) {
  return "Os { code: " + std::to_string(code) + ", message: \"" + os_error_message(code) + "\" }";
}

}  // namespace platform::detail
