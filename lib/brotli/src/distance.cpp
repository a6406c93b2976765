#include "distance.h"

namespace brotli {
namespace {

constexpr unsigned kMaxPostfixBits = 3;
constexpr unsigned kCodesPerPostfixValue = 48;  // times 2^postfix_bits

// The codes for every number of postfix bits, one after another.
struct DistanceCodeTables {
  DistanceCodeTables() {
    DistanceCode* next = codes;
    for (unsigned postfix_bits = 0; postfix_bits <= kMaxPostfixBits; ++postfix_bits) {
      start[postfix_bits] = next;
      for (unsigned code = 0; code < kCodesPerPostfixValue << postfix_bits; ++code) {
        const unsigned extra_bits = 1 + (code >> (postfix_bits + 1));
        const unsigned high = code >> postfix_bits;
        *next++ = {((2u + (high & 1)) << extra_bits) - 4, static_cast<std::uint8_t>(extra_bits),
                   static_cast<std::uint8_t>(code & ((1u << postfix_bits) - 1))};
      }
    }
  }

  DistanceCode codes[kCodesPerPostfixValue * ((2u << kMaxPostfixBits) - 1)];
  const DistanceCode* start[kMaxPostfixBits + 1];
};

}  // namespace

const DistanceCode* distance_codes(unsigned postfix_bits) {
  static const DistanceCodeTables tables;  // filled on first use, not stored in the program
  return tables.start[postfix_bits];
}

}  // namespace brotli
