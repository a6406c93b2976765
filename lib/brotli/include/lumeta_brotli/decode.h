// Brotli (RFC 7932) decoding of whole streams held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brotli {

// Decodes a whole Brotli stream. Absent when the stream is malformed or truncated.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream);

}  // namespace brotli
