// Writes the build's online home into the start page.
#pragma once

#include <string>
#include <string_view>

namespace lumeta::tools {

// The page with the string literal of its one `HOME = "..."` assignment replaced by `home`.
// Throws std::invalid_argument unless the page holds exactly one such assignment, or when the
// home holds a character that cannot stand in an address literal unescaped (anything but
// printable ASCII, a space, '"', '\', '<' or '>').
std::string set_home(std::string_view page, std::string_view home);

}  // namespace lumeta::tools
