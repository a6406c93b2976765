// Text helpers of the local origin: finding separators, percent-decoding and lossy UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The position of the first `a` or `b` in `text` from `from` on, or npos; one pass over the text,
// where find_first_of would search its set of two for every byte.
std::size_t find_either(std::string_view text, char a, char b, std::size_t from = 0);

// '%' and two hexadecimal digits become that byte; any other '%' passes unchanged.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// As utf8_lossy, in place; valid UTF-8 is left untouched and not copied.
void make_utf8_lossy(std::vector<std::uint8_t>& bytes);

}  // namespace platform
