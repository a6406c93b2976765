// The 121 transforms that turn a static dictionary word into the bytes of a reference.
#pragma once

#include <cstdint>
#include <span>

namespace brotli {

inline constexpr unsigned kTransformCount = 121;

// The longest transform output: the longest word with the longest prefix and suffix.
inline constexpr unsigned kMaxTransformedLength = 24 + 5 + 8;

// Writes the transformed word to `out` (room for kMaxTransformedLength bytes) and returns its
// length; the bytes after it, up to kMaxTransformedLength, may be overwritten too. `transform` is
// below kTransformCount.
unsigned transform_word(std::span<const std::uint8_t> word, unsigned transform, std::uint8_t* out);

}  // namespace brotli
