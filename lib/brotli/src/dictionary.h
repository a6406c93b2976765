// The static dictionary: words of length 4 to 24, grouped by length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace brotli {

inline constexpr std::size_t kDictionarySize = 122784;
inline constexpr int kMinWordLength = 4;
inline constexpr int kMaxWordLength = 24;

// The bytes (kDictionarySize of them), embedded from data/dictionary.bin.
std::span<const std::uint8_t> dictionary_bytes();

// log2 of the number of words of each length (0 where no word has that length).
inline constexpr std::array<std::uint8_t, kMaxWordLength + 1> kWordCountBits = {
    0, 0, 0, 0, 10, 10, 11, 11, 10, 10, 10, 10, 10, 9, 9, 8, 7, 7, 8, 7, 7, 6, 6, 5, 5};

// Where the words of each length start: they follow each other, shortest first.
inline constexpr std::array<std::uint32_t, kMaxWordLength + 1> kWordOffsets = [] {
  std::array<std::uint32_t, kMaxWordLength + 1> offsets{};
  std::uint32_t offset = 0;
  for (int length = kMinWordLength; length <= kMaxWordLength; ++length) {
    offsets[length] = offset;
    offset += static_cast<std::uint32_t>(length) << kWordCountBits[length];
  }
  return offsets;
}();

static_assert(kWordOffsets[kMaxWordLength] + (kMaxWordLength << kWordCountBits[kMaxWordLength]) ==
              kDictionarySize);

}  // namespace brotli
