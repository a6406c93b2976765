// Debian's libbrotli as the reference: its encoder makes streams, its decoder is the oracle.
#pragma once

#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brotli_test {

std::vector<std::uint8_t> reference_encode(std::span<const std::uint8_t> input, int quality,
                                           int window_bits,
                                           BrotliEncoderMode mode = BROTLI_MODE_GENERIC,
                                           bool large_window = false);

// Absent when libbrotli refuses the stream, or when bytes follow its end.
std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stream);

// The same, but gives up once the output passes `limit` bytes, then absent with `too_large` set.
std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stream,
                                                          std::size_t limit, bool& too_large);

// libbrotli's one-shot decoding into a buffer of the known decoded size (for benchmarks).
// Absent when it fails.
std::optional<std::vector<std::uint8_t>> reference_decode_sized(
    std::span<const std::uint8_t> stream, std::size_t decoded_size);

}  // namespace brotli_test
