// Our decoder against Debian's libbrotli: streams of its encoder at every quality, several
// window sizes and modes; truncated and corrupted streams judged by its decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumeta_brotli/decode.h"
#include "reference.h"
#include "text_corpus.h"

namespace {

using brotli_test::reference_decode;
using brotli_test::reference_encode;

// Encodes `input` with libbrotli and expects our decoder to give it back.
void expect_round_trip(const std::vector<std::uint8_t>& input, int quality, int window_bits,
                       BrotliEncoderMode mode = BROTLI_MODE_GENERIC) {
  SCOPED_TRACE("quality " + std::to_string(quality) + ", window bits " +
               std::to_string(window_bits) + ", mode " + std::to_string(mode));
  const auto stream = reference_encode(input, quality, window_bits, mode);
  const auto decoded = brotli::decode(stream);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(*decoded == input);
}

// Ours must agree with libbrotli: the same bytes when it decodes the stream, and a refusal when
// it refuses.
void expect_agreement(std::span<const std::uint8_t> stream, const std::string& what) {
  const auto ours = brotli::decode(stream);
  const auto reference = reference_decode(stream);
  ASSERT_EQ(ours.has_value(), reference.has_value()) << what;
  if (ours) {
    ASSERT_TRUE(*ours == *reference) << what;
  }
}

TEST(BrotliDifferential, EveryQualityAndWindowSize) {
  // Longer than the largest window tested below, so that copies reach its end.
  const auto text = brotli_test::english_text(300000);
  for (int quality = 0; quality <= 11; ++quality) {
    for (const int window_bits : {10, 16, 22, 24}) expect_round_trip(text, quality, window_bits);
  }
}

// Runs that repeat a stretch of random bytes, each run made of one long copy that overlaps what
// it copies: at distances below 8, below 16 and beyond.
TEST(BrotliDifferential, LongCopiesOfTheirOwnOutput) {
  const auto random = brotli_test::random_bytes(4096);
  std::vector<std::uint8_t> runs;
  std::size_t from = 0;
  for (const std::size_t period : {1, 3, 8, 13, 16, 17, 31, 32, 33, 47, 64, 100, 250}) {
    for (std::size_t i = 0; i < 2000; ++i) runs.push_back(random[from + i % period]);
    from += period;
  }
  for (const int quality : {1, 5, 11}) expect_round_trip(runs, quality, 22);
}

TEST(BrotliDifferential, TextFontAndGenericModes) {
  const auto text = brotli_test::english_text(100000, 7);
  const auto font = brotli_test::font_like_data(100000, 7);
  for (const auto mode : {BROTLI_MODE_GENERIC, BROTLI_MODE_TEXT, BROTLI_MODE_FONT}) {
    for (const int quality : {2, 5, 9, 10, 11}) {
      expect_round_trip(text, quality, 18, mode);
      expect_round_trip(font, quality, 18, mode);
    }
  }
}

TEST(BrotliDifferential, EmptyAndIncompressibleInput) {
  const auto random = brotli_test::random_bytes(200000);
  for (int quality = 0; quality <= 11; ++quality) {
    expect_round_trip({}, quality, 22);
    expect_round_trip(random, quality, 16);
  }
}

TEST(BrotliDifferential, SeveralMegabytes) {
  const auto text = brotli_test::english_text(5000000, 3);
  expect_round_trip(text, 5, 24);
  expect_round_trip(text, 9, 22);
}

TEST(BrotliDifferential, LargeWindowStreamsAreRefused) {
  // Large-window Brotli is a different format, which this decoder does not read.
  const auto text = brotli_test::english_text(5000);
  EXPECT_FALSE(brotli::decode(reference_encode(text, 5, 26, BROTLI_MODE_GENERIC, true)));
}

TEST(BrotliDifferential, TruncatedStreamsAreRefused) {
  const auto text = brotli_test::english_text(3000, 5);
  for (const int quality : {1, 11}) {
    const auto stream = reference_encode(text, quality, 16);
    for (std::size_t length = 0; length < stream.size(); ++length) {
      EXPECT_FALSE(brotli::decode(std::span(stream).first(length))) << length;
    }
  }
}

TEST(BrotliDifferential, CorruptedStreamsAgreeWithLibbrotli) {
  const auto text = brotli_test::english_text(3000, 9);
  for (const int quality : {1, 6, 11}) {
    const auto stream = reference_encode(text, quality, 16);
    for (std::size_t i = 0; i < stream.size(); ++i) {
      for (const std::uint8_t mask : {0x01, 0x10, 0x80, 0xff}) {
        auto corrupted = stream;
        corrupted[i] ^= mask;
        expect_agreement(corrupted, "quality " + std::to_string(quality) + ", byte " +
                                        std::to_string(i) + " ^ " + std::to_string(mask));
      }
    }
  }
}

}  // namespace
