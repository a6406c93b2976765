// The four literal context modes, probed for every pair of previous bytes and compared with
// libbrotli's decoder. libbrotli's encoder uses only some modes, so these streams are made by
// hand: literal block type 1 writes two chosen bytes through an 8-bit code, then block type 0
// (the mode under test) writes one literal whose tree, and so whose value ('0' or '1'), is one
// bit of the context that those two bytes give.
#include <gtest/gtest.h>

#include <string>

#include "bit_writer.h"
#include "lumeta_brotli/decode.h"
#include "reference.h"

namespace {

using brotli_test::BitWriter;

constexpr unsigned kPairs = 65536;
// One probe with the initial previous bytes (0, 0), then a setter pair and a probe per pair.
constexpr std::uint32_t kLength = 1 + 3 * kPairs;
// The one command symbol: insert length code 23 (22594 + 24 extra bits), copy length code 0.
constexpr unsigned kInsertEverything = 504;
constexpr std::uint32_t kInsertCode23Base = 22594;

std::vector<std::uint8_t> probe_stream(unsigned mode, unsigned context_bit) {
  BitWriter w;
  w.bits(0, 1);                                        // window bits 16
  w.bits(1, 1).bits(0, 1).meta_block_length(kLength);  // the last meta-block, not empty
  // Two literal block types. The type code knows only symbol 1, "the next type", and the
  // length code only symbol 0 (lengths 1 to 4 in two extra bits): both cost no bits.
  w.bits(1, 1).bits(0, 3);
  w.simple_code(4, {1}).simple_code(26, {0}).bits(0, 2);  // the first block: type 0, length 1
  w.bits(0, 1).bits(0, 1);                                // one command and one distance type
  w.bits(0, 2).bits(0, 4);                                // NPOSTFIX, NDIRECT
  w.bits(mode, 2).bits(0, 2);                             // context modes of types 0 and 1
  // Three literal trees: '0', '1' and every byte. The context map sends context c of type 0 to
  // tree (c >> context_bit) & 1 and every context of type 1 to tree 2. Its code gives tree 2
  // one bit (code 0) and trees 0 and 1 two bits (10, 11).
  w.bits(1, 1).bits(1, 3).bits(0, 1);
  w.bits(0, 1).simple_code(3, {2, 0, 1});
  for (unsigned context = 0; context < 64; ++context) w.code(2 | ((context >> context_bit) & 1), 2);
  for (unsigned context = 0; context < 64; ++context) w.code(0, 1);
  w.bits(0, 1);  // no move-to-front
  w.bits(0, 1);  // one distance tree
  w.simple_code(256, {'0'}).simple_code(256, {'1'});
  // Tree 2, a complex code: only code length 8 has a code length (of 0 bits), so all 256
  // symbols get 8 bits. The 18 code length lengths, in their order, are 0 ("00") but the 11th,
  // for length 8, which is 1 ("0111").
  w.bits(0, 2);
  for (unsigned i = 0; i < 18; ++i) i == 10 ? w.bits(7, 4) : w.bits(0, 2);
  w.simple_code(704, {kInsertEverything}).simple_code(64, {0});
  w.bits(kLength - kInsertCode23Base, 24);
  // The literals. Each block switch costs the two extra bits of its length.
  for (unsigned pair = 0; pair < kPairs; ++pair) {
    w.bits(1, 2).code(pair >> 8, 8).code(pair & 0xff, 8);  // type 1, length 2: p2 then p1
    w.bits(0, 2);                                          // type 0, length 1: the probe
  }
  return w.take();
}

TEST(BrotliContextModes, EveryPairOfPreviousBytesMatchesLibbrotli) {
  for (unsigned mode = 0; mode < 4; ++mode) {
    for (unsigned bit = 0; bit < 6; ++bit) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", context bit " + std::to_string(bit));
      const auto stream = probe_stream(mode, bit);
      const auto reference = brotli_test::reference_decode(stream);
      ASSERT_TRUE(reference.has_value());
      ASSERT_EQ(reference->size(), kLength);
      const auto ours = brotli::decode(stream);
      ASSERT_TRUE(ours.has_value());
      for (unsigned pair = 0; pair < kPairs; ++pair) {
        const std::size_t probe = 3 + 3 * pair;
        ASSERT_EQ((*ours)[probe], (*reference)[probe])
            << "previous bytes " << (pair & 0xff) << ", " << (pair >> 8);
      }
      EXPECT_TRUE(*ours == *reference);
    }
  }
}

}  // namespace
