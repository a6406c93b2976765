// The answers to calls: the script that settles a call in the page, and its texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The error texts of refused calls; {} is the command's name as sent.
std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);
// The channel module's answer to a fetch: it holds no queued data.
inline constexpr std::string_view kNoChannelDataError = "No queued data for this channel";

// The script that settles call `id` of the document whose token is `token` (as read from its
// call): resolved with the JSON value `json_value` when `ok`, else rejected with it. In any
// other document it does nothing.
std::string answer_script(std::string_view token, std::uint64_t id, bool ok,
                          std::string_view json_value);

// `text` as a JSON string literal that is also safe inside a script: quotes, backslashes,
// control characters and U+2028/U+2029 escaped; a lone surrogate in generalised UTF-8 is
// written as its escape (ED A0 80 as \ud800); other invalid UTF-8 becomes U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace platform
