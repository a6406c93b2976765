// Content sniffing by signature: the MIME type that a body's leading bytes announce.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sniff {

// Tries binary signatures first (images, audio, video, fonts, archives, documents, executables),
// then HTML, then XML and shell scripts. Absent when no signature matches.
std::optional<std::string_view> content_type(std::span<const std::uint8_t> body);

}  // namespace sniff
