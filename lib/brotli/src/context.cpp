#include "context.h"

namespace brotli {
namespace {

// UTF-8 mode, previous byte below 128: the kind of character it is, in steps of 4.
constexpr std::array<std::uint8_t, 128> kUtf8AsciiClass = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  4,  4,  0,  0,  4,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  8,  12, 16, 12, 12, 20, 12, 16, 24, 28, 12, 12,
    32, 12, 36, 12, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 32, 32, 24, 40, 28, 12, 12, 48,
    52, 52, 52, 48, 52, 52, 52, 48, 52, 52, 52, 52, 52, 48, 52, 52, 52, 52, 52, 48, 52, 52,
    52, 52, 52, 24, 12, 28, 12, 12, 12, 56, 60, 60, 60, 56, 60, 60, 60, 56, 60, 60, 60, 60,
    60, 56, 60, 60, 60, 60, 60, 56, 60, 60, 60, 60, 60, 24, 12, 28, 12, 0};

// UTF-8 mode, the byte before the previous one: 0 for control, space, a continuation byte or
// the lead byte of a two-byte sequence (whose character is complete); 1 for punctuation; 2 for
// a digit, an upper-case letter or the lead byte of a longer sequence; 3 for lower case.
constexpr std::uint8_t utf8_second(unsigned byte) {
  if (byte >= 0xe0) return 2;
  if (byte >= 0x80 || byte <= 0x20 || byte == 0x7f) return 0;
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z')) return 2;
  if (byte >= 'a' && byte <= 'z') return 3;
  return 1;
}

// Signed mode: the byte read as a signed number, in eight buckets.
constexpr std::uint8_t signed_bucket(unsigned byte) {
  if (byte == 0) return 0;
  if (byte < 16) return 1;
  if (byte < 64) return 2;
  if (byte < 128) return 3;
  if (byte < 192) return 4;
  if (byte < 240) return 5;
  if (byte < 255) return 6;
  return 7;
}

constexpr ContextLookup make_lookup(ContextMode mode) {
  ContextLookup lookup{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    switch (mode) {
      case ContextMode::kLsb6:
        lookup.first[byte] = static_cast<std::uint8_t>(byte & 0x3f);
        break;
      case ContextMode::kMsb6:
        lookup.first[byte] = static_cast<std::uint8_t>(byte >> 2);
        break;
      case ContextMode::kUtf8:
        // Continuation bytes alternate 0 and 1, lead bytes 2 and 3.
        lookup.first[byte] = byte < 128   ? kUtf8AsciiClass[byte]
                             : byte < 192 ? static_cast<std::uint8_t>(byte & 1)
                                          : static_cast<std::uint8_t>(2 + (byte & 1));
        lookup.second[byte] = utf8_second(byte);
        break;
      case ContextMode::kSigned:
        lookup.first[byte] = static_cast<std::uint8_t>(signed_bucket(byte) << 3);
        lookup.second[byte] = signed_bucket(byte);
        break;
    }
  }
  return lookup;
}

constexpr std::array<ContextLookup, 4> kLookups = {
    make_lookup(ContextMode::kLsb6), make_lookup(ContextMode::kMsb6),
    make_lookup(ContextMode::kUtf8), make_lookup(ContextMode::kSigned)};

}  // namespace

const ContextLookup& context_lookup(ContextMode mode) {
  return kLookups[static_cast<unsigned>(mode)];
}

}  // namespace brotli
