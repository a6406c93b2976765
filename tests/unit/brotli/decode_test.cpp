// Decoder tests that run in both builds: streams from the `brotli` command, hand-made streams
// for the format's rules, truncation and corruption.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bit_reader.h"
#include "bit_writer.h"
#include "dictionary.h"
#include "fixtures.h"
#include "lumeta_brotli/decode.h"

namespace {

using brotli_test::BitWriter;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(BrotliDecode, DecodesStreamsOfTheBrotliCommand) {
  for (const auto& fixture : brotli_fixtures::all()) {
    SCOPED_TRACE(fixture.name);
    const auto decoded = brotli::decode(fixture.stream);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), fixture.original.begin(),
                           fixture.original.end()));
  }
}

TEST(BrotliDecode, RefusesEveryTruncation) {
  for (const auto& fixture : brotli_fixtures::all()) {
    SCOPED_TRACE(fixture.name);
    // Every prefix of the small streams; a spread of them for the large ones.
    const std::size_t step = fixture.stream.size() < 4096 ? 1 : fixture.stream.size() / 509;
    for (std::size_t length = 0; length < fixture.stream.size(); length += step) {
      EXPECT_FALSE(brotli::decode(fixture.stream.first(length)).has_value()) << length;
    }
  }
}

// The reader supplies zero bits past the end; an overrun shows from the first of them on,
// whichever refill (a whole word or byte by byte) loaded it.
TEST(BrotliDecode, TellsAnOverrunFromTheFirstBitPastTheEnd) {
  const std::vector<std::uint8_t> input(24, 0xa5);
  for (std::size_t size = 0; size <= input.size(); ++size) {
    for (const unsigned width : {1u, 3u, 7u, 8u, 13u, 15u, 24u, 32u}) {
      SCOPED_TRACE(testing::Message() << size << " bytes read " << width << " bits at a time");
      brotli::BitReader reader(input.data(), size);
      for (std::uint64_t consumed = 0; consumed <= size * 8 + 64;) {
        ASSERT_EQ(reader.overrun(), consumed > size * 8) << consumed;
        const unsigned count = static_cast<unsigned>(
            std::min<std::uint64_t>(width, consumed < size * 8 ? size * 8 - consumed : width));
        reader.read(count);
        consumed += count;
      }
    }
  }
}

TEST(BrotliDecode, SurvivesFlippedBits) {
  const auto stream = brotli_fixtures::page_q11();
  std::size_t refused = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> corrupted(stream.begin(), stream.end());
      corrupted[i] ^= static_cast<std::uint8_t>(1u << bit);
      const auto decoded = brotli::decode(corrupted);
      if (!decoded) ++refused;
    }
  }
  // Most flips break the stream's structure; none may crash or hang.
  EXPECT_GT(refused, stream.size() * 4);
}

TEST(BrotliDecode, EmbedsTheStaticDictionary) {
  const auto bytes = brotli::dictionary_bytes();
  ASSERT_EQ(bytes.size(), brotli::kDictionarySize);
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
  EXPECT_EQ(hash, 0xd8a843a9cc932619u);
}

// --- Hand-made streams ---------------------------------------------------------------------

// A stream header for a 64 KiB window.
BitWriter window16() {
  BitWriter w;
  w.bits(0, 1);
  return w;
}

// An uncompressed meta-block holding `text`, not the last.
BitWriter& uncompressed(BitWriter& w, std::string_view text) {
  w.bits(0, 1).meta_block_length(static_cast<std::uint32_t>(text.size())).bits(1, 1);
  return w.bytes(bytes_of(text));
}

// The header of a compressed meta-block, not the last, with one block type per category, one
// code each (given as simple codes), no context modelling, NPOSTFIX = NDIRECT = 0.
BitWriter& compressed(BitWriter& w, std::uint32_t length, std::initializer_list<unsigned> literals,
                      unsigned command, unsigned distance) {
  w.bits(0, 1).meta_block_length(length).bits(0, 1);
  w.bits(0, 1).bits(0, 1).bits(0, 1);  // one block type for literals, commands, distances
  w.bits(0, 2).bits(0, 4);             // NPOSTFIX, NDIRECT
  w.bits(0, 2);                        // the literal context mode
  w.bits(0, 1).bits(0, 1);             // one literal tree, one distance tree
  return w.simple_code(256, literals).simple_code(704, {command}).simple_code(64, {distance});
}

// Command symbols with explicit distances: insert length code 0 to 7, copy length code 0 to 7.
unsigned command_symbol(unsigned insert_code, unsigned copy_code) {
  return 128 + (insert_code << 3) + copy_code;
}

// A distance (at least 1; NPOSTFIX = NDIRECT = 0) as its symbol and extra bits.
struct DistanceCode {
  unsigned symbol;
  std::uint32_t extra;
  unsigned extra_bits;
};

DistanceCode distance_code(std::uint32_t value) {
  for (unsigned code = 0; code < 48; ++code) {
    const unsigned extra_bits = 1 + (code >> 1);
    const std::uint32_t first = ((2u + (code & 1)) << extra_bits) - 4 + 1;
    if (value >= first && value - first < (1u << extra_bits)) {
      return {16 + code, value - first, extra_bits};
    }
  }
  ADD_FAILURE() << "no distance code for " << value;
  return {};
}

// Copies of dictionary words of length 4 at the start of a stream: with nothing before them,
// distance 1 + word + (transform << 10) names the word and its transform. All the transforms
// must share one distance symbol.
std::vector<std::uint8_t> dictionary_word_stream(std::initializer_list<unsigned> transforms,
                                                 std::uint32_t length) {
  const unsigned symbol = distance_code(1 + (*transforms.begin() << 10)).symbol;
  BitWriter w = window16();
  compressed(w, length, {'x'}, command_symbol(0, 2), symbol);
  for (const unsigned transform : transforms) {
    const DistanceCode code = distance_code(1 + (transform << 10));
    EXPECT_EQ(code.symbol, symbol);
    w.bits(code.extra, code.extra_bits);
  }
  return w.finish();
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> stream;
  std::optional<std::string> expected;  // absent: the stream must be refused
};

std::vector<Case> hand_made_cases() {
  std::vector<Case> cases;
  cases.push_back({"no bytes at all", {}, std::nullopt});
  cases.push_back({"empty stream", window16().finish(), ""});
  {
    auto stream = window16().finish();
    stream.push_back(0);
    cases.push_back({"a byte after the end", stream, std::nullopt});
  }
  cases.push_back({"a set padding bit at the end",
                   window16().bits(1, 1).bits(1, 1).bits(1, 1).take(), std::nullopt});
  cases.push_back({"the large-window marker 1 000 001",
                   BitWriter().bits(1, 1).bits(0, 3).bits(1, 3).finish(), std::nullopt});
  cases.push_back({"window bits 10", BitWriter().bits(1, 1).bits(0, 3).bits(2, 3).finish(), ""});
  {
    BitWriter w = window16();
    cases.push_back({"uncompressed bytes", uncompressed(w, "hello").finish(), "hello"});
  }
  {
    BitWriter w = window16();
    w.bits(0, 1).meta_block_length(5).bits(1, 1).bits(1, 1);  // a set bit in the padding
    cases.push_back({"set padding before uncompressed bytes", w.bytes(bytes_of("hello")).finish(),
                     std::nullopt});
  }
  {
    BitWriter w = window16();
    w.bits(0, 1).meta_block_length(6).bits(1, 1);
    cases.push_back(
        {"uncompressed bytes cut short", w.bytes(bytes_of("hello")).take(), std::nullopt});
  }
  for (unsigned nibbles : {5u, 6u}) {
    // "abc" uncompressed, its length written with a zero top nibble; with five nibbles the
    // stream is 24 00 00 01 61 62 63 03. In four nibbles the same length is valid.
    BitWriter w = window16();
    w.bits(0, 1).bits(nibbles - 4, 2).bits(2, 4 * nibbles).bits(1, 1).bytes(bytes_of("abc"));
    cases.push_back({"a length in " + std::to_string(nibbles) + " nibbles with a zero top nibble",
                     w.finish(), std::nullopt});
  }
  cases.push_back({"metadata, skipped",
                   window16()
                       .bits(0, 1)
                       .bits(3, 2)
                       .bits(0, 1)
                       .bits(1, 2)
                       .bits(2, 8)
                       .bytes(bytes_of("abc"))
                       .finish(),
                   ""});
  cases.push_back({"metadata with the reserved bit set",
                   window16().bits(0, 1).bits(3, 2).bits(1, 1).bits(0, 2).finish(), std::nullopt});
  cases.push_back({"metadata length with a zero top byte",
                   window16()
                       .bits(0, 1)
                       .bits(3, 2)
                       .bits(0, 1)
                       .bits(2, 2)
                       .bits(2, 16)
                       .bytes(bytes_of("abc"))
                       .finish(),
                   std::nullopt});
  {
    BitWriter w = window16();
    compressed(w, 2, {'a', 'b'}, command_symbol(2, 0), 0).code(0, 1).code(1, 1);
    cases.push_back({"two literals from a two-symbol code", w.finish(), "ab"});
  }
  {
    BitWriter w = window16();
    compressed(w, 2, {'a', 'a'}, command_symbol(2, 0), 0).code(0, 1).code(1, 1);
    cases.push_back({"a simple code naming one symbol twice", w.finish(), std::nullopt});
  }
  {
    BitWriter w = window16();
    compressed(w, 1, {'a'}, command_symbol(2, 0), 0);
    cases.push_back({"more literals than the meta-block holds", w.finish(), std::nullopt});
  }
  {
    // One literal, then four bytes copied from distance 1.
    const DistanceCode one = distance_code(1);
    BitWriter w = window16();
    compressed(w, 5, {'a'}, command_symbol(1, 2), one.symbol).bits(one.extra, one.extra_bits);
    cases.push_back({"an overlapping copy", w.finish(), "aaaaa"});
    BitWriter v = window16();
    compressed(v, 3, {'a'}, command_symbol(1, 2), one.symbol).bits(one.extra, one.extra_bits);
    cases.push_back({"a copy past the meta-block's end", v.finish(), std::nullopt});
  }
  cases.push_back({"a dictionary word", dictionary_word_stream({0}, 4), "time"});
  cases.push_back({"a dictionary word with a suffix", dictionary_word_stream({1}, 5), "time "});
  cases.push_back({"a dictionary word in upper case", dictionary_word_stream({44}, 4), "TIME"});
  cases.push_back({"a dictionary word cut to nothing, then another",
                   dictionary_word_stream({54, 49}, 7), "timing "});
  cases.push_back({"a dictionary word longer than the meta-block", dictionary_word_stream({1}, 4),
                   std::nullopt});
  cases.push_back({"a transform beyond the last", dictionary_word_stream({121}, 4), std::nullopt});
  return cases;
}

TEST(BrotliDecode, FollowsTheFormatsRules) {
  for (const Case& c : hand_made_cases()) {
    SCOPED_TRACE(c.name);
    const auto decoded = brotli::decode(c.stream);
    ASSERT_EQ(decoded.has_value(), c.expected.has_value());
    if (decoded) {
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.expected);
    }
  }
}

}  // namespace
