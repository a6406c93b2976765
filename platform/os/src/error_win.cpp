/*
 * On Windows, the message comes from win::system_message for the Win32 code.
 */
#include "error.h"
#include "platform/os/wide_text.h"

namespace platform::detail {

std::string os_error_message(int code) {
  return win::system_message(static_cast<DWORD>(code));
}

}  // namespace platform::detail
