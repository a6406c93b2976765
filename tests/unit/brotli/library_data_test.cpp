// The dictionary and the transforms against libbrotlicommon's own, word by word.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dictionary.h"
#include "transform.h"

// libbrotlicommon exports these without installing a header; declared here as the library
// defines them.
extern "C" {
// Read through the library's pointer, so the fields must keep the library's order and types, or
// every later field is read from the wrong place.
struct LibbrotliDictionary {
  std::uint8_t size_bits_by_length[32];
  std::uint32_t offsets_by_length[32];
  std::size_t data_size;
  const std::uint8_t* data;
};
const LibbrotliDictionary* BrotliGetDictionary(void);
// Left incomplete: the tests only pass the library's pointer back to it.
struct BrotliTransforms;
const BrotliTransforms* BrotliGetTransforms(void);
int BrotliTransformDictionaryWord(std::uint8_t* dst, const std::uint8_t* word, int len,
                                  const BrotliTransforms* transforms, int transform_idx);
}

namespace {

TEST(BrotliLibraryData, DictionaryMatchesLibbrotlicommon) {
  const LibbrotliDictionary* reference = BrotliGetDictionary();
  const auto ours = brotli::dictionary_bytes();
  // Sizes must match first, so that memcmp reads no further than either buffer.
  ASSERT_EQ(reference->data_size, ours.size());
  EXPECT_EQ(std::memcmp(reference->data, ours.data(), ours.size()), 0);
  // Only the word lengths in use are compared; the other entries of the 32-entry tables are not
  // checked.
  for (int length = brotli::kMinWordLength; length <= brotli::kMaxWordLength; ++length) {
    EXPECT_EQ(reference->size_bits_by_length[length], brotli::kWordCountBits[length]) << length;
    EXPECT_EQ(reference->offsets_by_length[length], brotli::kWordOffsets[length]) << length;
  }
}

TEST(BrotliLibraryData, EveryTransformOfEveryWordMatchesLibbrotlicommon) {
  const auto dictionary = brotli::dictionary_bytes();
  const BrotliTransforms* transforms = BrotliGetTransforms();
  for (unsigned length = brotli::kMinWordLength; length <= brotli::kMaxWordLength; ++length) {
    // A length has 2^kWordCountBits[length] words stored back to back, so word w starts at
    // kWordOffsets[length] + w * length.
    for (std::uint32_t word = 0; word < (1u << brotli::kWordCountBits[length]); ++word) {
      const std::uint8_t* bytes = dictionary.data() + brotli::kWordOffsets[length] + word * length;
      for (unsigned transform = 0; transform < brotli::kTransformCount; ++transform) {
        std::uint8_t expected[64];
        std::uint8_t actual[brotli::kMaxTransformedLength];
        const int expected_length = BrotliTransformDictionaryWord(
            expected, bytes, static_cast<int>(length), transforms, static_cast<int>(transform));
        const unsigned actual_length =
            brotli::transform_word(std::span(bytes, length), transform, actual);
        // The lengths are compared first, so the memcmp below covers only bytes that both calls
        // wrote.
        ASSERT_EQ(static_cast<unsigned>(expected_length), actual_length)
            << "length " << length << ", word " << word << ", transform " << transform;
        ASSERT_EQ(std::memcmp(expected, actual, actual_length), 0)
            << "length " << length << ", word " << word << ", transform " << transform;
      }
    }
  }
}

}  // namespace
