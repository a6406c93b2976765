// The content type of a local-origin answer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Decided by the request path's extension where it names a text type; otherwise by sniffing the
// body, and when that gives nothing (or plain text), by the extension again.
std::string_view choose_content_type(std::string_view request_path,
                                     std::span<const std::uint8_t> body);

}  // namespace platform
