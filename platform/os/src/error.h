// The operating system's own texts for its error codes.
#pragma once

#include <string>

namespace platform::detail {

// The system's message for `code` (errno on Linux, a Win32 error code on Windows).
std::string os_error_message(int code);

// The error's description as failures show it: the message, then "(error <code>)", for example
// "Resource temporarily unavailable (error 11)".
std::string describe_os_error(int code);

}  // namespace platform::detail
