#include "distance.h"

namespace brotli {

void fill_distance_codes(unsigned postfix_bits, unsigned direct_codes, DistanceCode* codes) {
  // Direct codes stand for the distances 1 to direct_codes.
  for (unsigned code = 0; code < direct_codes; ++code) {
    codes[kShortDistanceCodes + code] = {code + 1, 0};
  }
  // Then the codes with extra bits: the postfix bits' value is the code's low bits, the rest give
  // the number of extra bits and the offset they add to.
  const unsigned postfix_mask = (1u << postfix_bits) - 1;
  for (unsigned code = 0; code < (48u << postfix_bits); ++code) {
    const unsigned extra_bits = 1 + (code >> (postfix_bits + 1));
    const unsigned high = code >> postfix_bits;
    const std::uint32_t offset = ((2u + (high & 1)) << extra_bits) - 4;
    codes[kShortDistanceCodes + direct_codes + code] = {
        (offset << postfix_bits) + (code & postfix_mask) + direct_codes + 1,
        static_cast<std::uint8_t>(extra_bits)};
  }
}

}  // namespace brotli
