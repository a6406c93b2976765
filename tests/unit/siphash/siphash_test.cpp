#include "siphash/siphash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

#include "vectors.inc"

siphash::Key reference_key() {
  siphash::Key key;
  for (std::uint8_t i = 0; i < 16; ++i) key[i] = i;
  return key;
}

std::vector<std::uint8_t> counting_message(std::size_t n) {
  std::vector<std::uint8_t> message(n);
  for (std::size_t i = 0; i < n; ++i) message[i] = static_cast<std::uint8_t>(i);
  return message;
}

std::vector<std::uint8_t> le_bytes(std::initializer_list<std::uint64_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint64_t w : words) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  }
  return bytes;
}

template <std::size_t N>
std::vector<std::uint8_t> row(const std::uint8_t (&digest)[N]) {
  return {digest, digest + N};
}

// Digests quoted from the algorithm's published reference (key 00..0f): the 64-bit form for the
// empty message and for 00..0e (the worked example), the 128-bit form for the empty message.
TEST(SipHash, PublishedReferenceDigests) {
  const auto key = reference_key();
  EXPECT_EQ(siphash::hash64(key, {}, siphash::kSipHash24), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash::hash64(key, counting_message(15), siphash::kSipHash24), 0xa129ca6149be45e5ULL);
  const auto wide = siphash::hash128(key, {}, siphash::kSipHash24);
  EXPECT_EQ(le_bytes({wide.first, wide.second}),
            (std::vector<std::uint8_t>{0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6,
                                       0x72, 0x14, 0xc7, 0x55, 0x02, 0x93}));
}

// Every message length from 0 to 63 (all tail lengths, several blocks), for both round counts
// and both output forms, against the independent implementation in make_vectors.py.
TEST(SipHash, AllLengthsAgainstIndependentImplementation) {
  const auto key = reference_key();
  for (std::size_t n = 0; n < 64; ++n) {
    const auto message = counting_message(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(le_bytes({siphash::hash64(key, message, siphash::kSipHash24)}), row(kSip24Out64[n]));
    EXPECT_EQ(le_bytes({siphash::hash64(key, message, siphash::kSipHash13)}), row(kSip13Out64[n]));
    const auto h24 = siphash::hash128(key, message, siphash::kSipHash24);
    EXPECT_EQ(le_bytes({h24.first, h24.second}), row(kSip24Out128[n]));
    const auto h13 = siphash::hash128(key, message, siphash::kSipHash13);
    EXPECT_EQ(le_bytes({h13.first, h13.second}), row(kSip13Out128[n]));
  }
}

}  // namespace
