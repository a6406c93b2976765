// The header of a compressed meta-block: block types, distance parameters, context maps and
// the prefix codes of the three symbol categories.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bit_reader.h"
#include "block_types.h"
#include "context.h"
#include "distance.h"
#include "prefix_code.h"

namespace brotli {

struct CompressedHeader {
  // Reads the whole header. False when malformed.
  bool read(BitReader& reader);

  BlockTypes literal_types;
  BlockTypes command_types;
  BlockTypes distance_types;
  unsigned postfix_bits = 0;
  unsigned direct_codes = 0;
  std::array<DistanceCode, kMaxDistanceAlphabetSize> distance_codes;  // by distance symbol
  // Per literal block type (at most 256 of them): the context mode, and whether all contexts
  // share one tree.
  std::array<ContextMode, 256> literal_modes;
  std::array<bool, 256> literal_map_is_uniform;
  std::vector<std::uint8_t> literal_map;   // 64 contexts per literal block type
  std::vector<std::uint8_t> distance_map;  // 4 contexts per distance block type
  PrefixCodeGroup literals;
  PrefixCodeGroup commands;  // one code per command block type
  PrefixCodeGroup distances;
  PrefixTables tables;  // of the three groups

 private:
  bool read_distance_parameters(BitReader& reader);
  bool read_map(BitReader& reader, unsigned contexts_per_type, unsigned types,
                std::vector<std::uint8_t>& map, unsigned& trees);
};

}  // namespace brotli
