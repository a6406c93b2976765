// Distances: the ring of the last four distances and the decoding of distance symbols.
#pragma once

#include <array>
#include <cstdint>

#include "bit_reader.h"

namespace brotli {

class DistanceRing {
 public:
  // The distance used `back` (0 to 3) distances ago.
  std::uint32_t last(unsigned back) const { return ring_[(index_ - back) & 3]; }
  void push(std::uint32_t distance) { ring_[++index_ & 3] = distance; }

 private:
  std::array<std::uint32_t, 4> ring_ = {16, 15, 11, 4};
  unsigned index_ = 3;
};

inline constexpr unsigned kShortDistanceCodes = 16;

inline constexpr unsigned kMaxDirectCodes = 15 << 3;
inline constexpr unsigned kMaxPostfixBits = 3;
inline constexpr unsigned kMaxDistanceAlphabetSize =
    kShortDistanceCodes + kMaxDirectCodes + (48u << kMaxPostfixBits);

// A distance symbol beyond the short codes: the distance is base + (extra << postfix bits), extra
// being the value of the symbol's extra bits.
struct DistanceCode {
  std::uint32_t base;
  std::uint8_t extra_bits;
};

// Fills codes[symbol] for the symbols from kShortDistanceCodes up to the end of the distance
// alphabet of a meta-block with those parameters.
void fill_distance_codes(unsigned postfix_bits, unsigned direct_codes, DistanceCode* codes);

// Turns a distance symbol (and its extra bits) into a distance, `codes` being those that
// fill_distance_codes() made for `postfix_bits`. Zero when a short code leads to a distance
// below 1.
[[gnu::always_inline]] inline std::uint32_t read_distance(unsigned symbol, unsigned postfix_bits,
                                                          const DistanceCode* codes,
                                                          const DistanceRing& ring,
                                                          BitReader& reader) {
  if (symbol < kShortDistanceCodes) {
    // The last four distances, then the last and the one before it, each adjusted by -1, +1,
    // -2, +2, -3, +3.
    constexpr std::array<std::uint8_t, kShortDistanceCodes> kBack = {0, 1, 2, 3, 0, 0, 0, 0,
                                                                     0, 0, 1, 1, 1, 1, 1, 1};
    constexpr std::array<std::int8_t, kShortDistanceCodes> kDelta = {0,  0, 0,  0, -1, 1, -2, 2,
                                                                     -3, 3, -1, 1, -2, 2, -3, 3};
    const std::int64_t distance = std::int64_t{ring.last(kBack[symbol])} + kDelta[symbol];
    return distance > 0 ? static_cast<std::uint32_t>(distance) : 0;
  }
  const DistanceCode& code = codes[symbol];
  return code.base + (reader.read(code.extra_bits) << postfix_bits);
}

}  // namespace brotli
