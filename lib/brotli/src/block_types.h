// Block switching: a meta-block splits each category of symbols (literals, commands, distances)
// into blocks, each of which has a type that picks the codes used within it.
#pragma once

#include <cstdint>
#include <vector>

#include "bit_reader.h"
#include "length_codes.h"
#include "prefix_code.h"

namespace brotli {

struct BlockTypes {
  // Reads the category's number of block types and, when there are several, their codes and
  // the length of the first block. False when malformed.
  bool read(BitReader& reader);

  // Starts the next block: reads its type and length.
  void switch_block(BitReader& reader) {
    const unsigned symbol = read_symbol(type_code_.data(), reader);
    unsigned next = symbol - 2;
    if (symbol == 0) next = previous_type;
    if (symbol == 1) next = type + 1 == count ? 0 : type + 1;
    previous_type = type;
    type = next;
    remaining = read_block_length(reader);
  }

  unsigned count = 1;
  unsigned type = 0;
  unsigned previous_type = 1;
  std::uint32_t remaining = 0;  // symbols left in the current block

 private:
  std::uint32_t read_block_length(BitReader& reader) const {
    return read_length(kBlockCountCodes[read_symbol(length_code_.data(), reader)], reader);
  }

  PrefixTables type_code_;
  PrefixTables length_code_;
};

}  // namespace brotli
