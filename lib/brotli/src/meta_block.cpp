/*
 * Reads a compressed meta-block header in stream order: the three block-type descriptions, the
 * distance parameters, a two-bit context mode for each literal block type, the literal and
 * distance context maps, and then three groups of prefix codes. All three groups put their tables
 * into one shared vector. The groups' pointers are set only after the last group is read, because
 * appending tables may move the vector.
 */
#include "meta_block.h"

#include <algorithm>

#include "context_map.h"
#include "length_codes.h"

namespace brotli {
namespace {

constexpr unsigned kLiteralAlphabetSize = 256;
constexpr unsigned kDistanceShortCodes = 16;

}  // namespace

bool CompressedHeader::read(BitReader& reader) {
  if (!literal_types.read(reader) || !command_types.read(reader) || !distance_types.read(reader))
    return false;
  if (!read_distance_parameters(reader)) return false;

  for (unsigned type = 0; type < literal_types.count; ++type) {
    literal_modes[type] = static_cast<ContextMode>(reader.read(2));
  }

  unsigned literal_trees = 0;
  unsigned distance_trees = 0;
  // The tree counts come out of the maps, and they set how many codes the literal and distance
  // groups read below.
  if (!read_map(reader, 1u << kLiteralContextBits, literal_types.count, literal_map,
                literal_trees) ||
      !read_map(reader, 1u << kDistanceContextBits, distance_types.count, distance_map,
                distance_trees))
    return false;

  for (unsigned type = 0; type < literal_types.count; ++type) {
    const auto first = literal_map.begin() + (type << kLiteralContextBits);
    const auto last = first + (1 << kLiteralContextBits);
    // True when every context of this type maps to the same tree as the type's first context.
    literal_map_is_uniform[type] =
        std::all_of(first, last, [&](auto tree) { return tree == *first; });
  }

  const unsigned distance_alphabet_size =
      kDistanceShortCodes + direct_codes + (48u << postfix_bits);
  tables.clear();
  // The root tables; sub-tables may add more.
  tables.reserve(std::size_t{literal_trees + command_types.count + distance_trees} << kRootBits);
  if (!literals.read(reader, kLiteralAlphabetSize, literal_trees, tables) ||
      !commands.read(reader, kInsertAndCopyAlphabetSize, command_types.count, tables) ||
      !distances.read(reader, distance_alphabet_size, distance_trees, tables))
    return false;
  // Only now, with every table appended, do the stored offsets become stable pointers.
  literals.locate(tables);
  commands.locate(tables);
  distances.locate(tables);
  return true;
}

bool CompressedHeader::read_distance_parameters(BitReader& reader) {
  postfix_bits = reader.read(2);
  direct_codes = reader.read(4) << postfix_bits;
  fill_distance_codes(postfix_bits, direct_codes, distance_codes.data());
  return !reader.overrun();
}

bool CompressedHeader::read_map(BitReader& reader, unsigned contexts_per_type, unsigned types,
                                std::vector<std::uint8_t>& map, unsigned& trees) {
  trees = read_count_256(reader);
  const std::size_t size = std::size_t{contexts_per_type} * types;
  // With zero or one tree no map is stored, and every context uses tree 0.
  if (trees < 2) {
    map.assign(size, 0);
    return !reader.overrun();
  }
  return read_context_map(reader, trees, size, map);
}

}  // namespace brotli
