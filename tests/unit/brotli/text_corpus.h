// Deterministic test inputs: English-like text heavy in static dictionary words, and binary
// data shaped like font tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brotli_test {

// Sentences of common English words with capitals, punctuation, some markup and some non-ASCII
// words (two-, three- and four-byte UTF-8).
std::vector<std::uint8_t> english_text(std::size_t size, std::uint32_t seed = 1);

// Records of big-endian 16-bit numbers that change by small steps, as in glyph outlines.
std::vector<std::uint8_t> font_like_data(std::size_t size, std::uint32_t seed = 1);

std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint32_t seed = 1);

}  // namespace brotli_test
