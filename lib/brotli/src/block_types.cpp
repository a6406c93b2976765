#include "block_types.h"

namespace brotli {
namespace {

// The length of the single block of a category with one type: longer than any meta-block.
constexpr std::uint32_t kEndlessBlock = 1u << 30;
constexpr unsigned kBlockCountAlphabetSize = 26;

}  // namespace

bool BlockTypes::read(BitReader& reader) {
  count = read_count_256(reader);
  type = 0;
  previous_type = 1;
  remaining = kEndlessBlock;
  if (count < 2) return true;
  type_code_.clear();
  length_code_.clear();
  if (!read_prefix_code(reader, count + 2, type_code_)) return false;
  if (!read_prefix_code(reader, kBlockCountAlphabetSize, length_code_)) return false;
  remaining = read_block_length(reader);
  return !reader.overrun();
}

}  // namespace brotli
