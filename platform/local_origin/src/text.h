// Text helpers of the local origin: percent-decoding and lossy UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// '%' and two hexadecimal digits become that byte; any other '%' passes unchanged.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// As utf8_lossy, in place; valid UTF-8 is left untouched and not copied.
void make_utf8_lossy(std::vector<std::uint8_t>& bytes);

}  // namespace platform
