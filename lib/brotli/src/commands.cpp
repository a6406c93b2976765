#include "commands.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "context.h"
#include "dictionary.h"
#include "length_codes.h"
#include "transform.h"

namespace brotli {
namespace {

// Copies `length` bytes from `distance` bytes back. Overlapping copies repeat the pattern; the
// chunked loops may write up to kCopySlack bytes past the end.
void copy_back_reference(std::uint8_t* dst, std::uint32_t distance, std::uint32_t length) {
  const std::uint8_t* src = dst - distance;
  if (distance >= 16) {
    for (std::uint32_t i = 0; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (distance >= 8) {
    for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else {
    for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
  }
}

// Writes the dictionary word that `index` (distance beyond the window, less one) selects among
// the words of `length` bytes, transformed. Returns the bytes written (a transform may leave
// none), or -1 when there is no such word or the result does not fit in `room`.
int copy_dictionary_word(std::uint8_t* dst, std::size_t room, std::uint32_t index,
                         std::uint32_t length) {
  if (length < kMinWordLength || length > kMaxWordLength) return -1;
  const unsigned count_bits = kWordCountBits[length];
  const std::uint32_t word = index & ((1u << count_bits) - 1);
  const std::uint32_t transform = index >> count_bits;
  if (transform >= kTransformCount) return -1;
  const std::span<const std::uint8_t> bytes(
      dictionary_bytes().data() + kWordOffsets[length] + word * length, length);
  std::uint8_t transformed[kMaxTransformedLength];
  const unsigned written = transform_word(bytes, transform, transformed);
  if (written > room) return -1;
  std::memcpy(dst, transformed, written);
  return static_cast<int>(written);
}

}  // namespace

bool decode_commands(BitReader& reader, CompressedHeader& header, DistanceRing& distances,
                     CommandTarget& target) {
  BitReader bits = reader;  // a local copy stays in registers in the loops below
  const std::size_t end = target.end;
  std::uint8_t* out = target.output.make_room(0, 0);
  std::size_t room = target.output.room();
  std::size_t position = target.position;
  BlockTypes& literal_types = header.literal_types;
  BlockTypes& command_types = header.command_types;
  BlockTypes& distance_types = header.distance_types;

  // The literal block type's context map and lookup, and its one tree when all its contexts
  // share one (then no context is computed).
  const PrefixEntry* const* const literal_codes = header.literals.codes();
  const std::uint8_t* literal_map = nullptr;
  const ContextLookup* lookup = nullptr;
  const PrefixEntry* single_literal_code = nullptr;
  const auto select_literal_type = [&] {
    literal_map = header.literal_map.data() + (literal_types.type << kLiteralContextBits);
    lookup = &context_lookup(header.literal_modes[literal_types.type]);
    single_literal_code =
        header.literal_map_is_uniform[literal_types.type] ? literal_codes[literal_map[0]] : nullptr;
  };
  select_literal_type();
  // Block lengths are counted down in locals; the types' own counters go stale.
  std::uint32_t literals_left = literal_types.remaining;
  const PrefixEntry* command_code = header.commands.code(command_types.type);

  bool valid = true;
  while (position < end) {
    if (bits.overrun()) {
      valid = false;
      break;
    }
    if (command_types.remaining == 0) {
      command_types.switch_block(bits);
      command_code = header.commands.code(command_types.type);
    }
    --command_types.remaining;
    const CommandCode& command = kCommandCodes[read_symbol(command_code, bits)];
    const std::uint32_t insert_length = read_length(command.insert, bits);
    const std::uint32_t copy_length = read_length(command.copy, bits);
    if (insert_length > end - position) {
      valid = false;
      break;
    }
    // Room for the literals and the longest copy the command may make, within the meta-block.
    const std::size_t reach = std::min<std::size_t>(
        end - position - insert_length, std::max<std::size_t>(copy_length, kMaxTransformedLength));
    if (position + insert_length + reach + kCopySlack > room) {
      out =
          target.output.make_room(position + insert_length + reach + kCopySlack, end + kCopySlack);
      room = target.output.room();
    }

    std::uint8_t previous = position > 0 ? out[position - 1] : 0;
    std::uint8_t before_previous = position > 1 ? out[position - 2] : 0;
    for (std::uint32_t i = 0; i < insert_length; ++i) {
      if (literals_left == 0) {
        literal_types.switch_block(bits);
        literals_left = literal_types.remaining;
        select_literal_type();
      }
      --literals_left;
      const PrefixEntry* code = single_literal_code;
      if (code == nullptr) {
        code =
            literal_codes[literal_map[lookup->first[previous] | lookup->second[before_previous]]];
      }
      const auto literal = static_cast<std::uint8_t>(read_symbol(code, bits));
      out[position++] = literal;
      before_previous = previous;
      previous = literal;
    }
    if (position == end) break;  // the last command of a meta-block may end with its literals

    std::uint32_t distance = distances.last(0);
    bool remember = false;
    if (!command.reuses_last_distance) {
      if (distance_types.remaining == 0) distance_types.switch_block(bits);
      --distance_types.remaining;
      const unsigned tree = header.distance_map[(distance_types.type << kDistanceContextBits) +
                                                distance_context(copy_length)];
      const unsigned symbol = read_symbol(header.distances.code(tree), bits);
      distance = read_distance(symbol, header.postfix_bits, header.direct_codes, distances, bits);
      if (distance == 0) {
        valid = false;
        break;
      }
      remember = symbol != 0;
    }

    const std::size_t max_distance = std::min(position, target.window_size);
    if (distance > max_distance) {
      const int written = copy_dictionary_word(
          out + position, end - position, static_cast<std::uint32_t>(distance - max_distance - 1),
          copy_length);
      if (written < 0) {
        valid = false;
        break;
      }
      position += static_cast<std::size_t>(written);
    } else {
      if (copy_length > end - position) {
        valid = false;
        break;
      }
      copy_back_reference(out + position, distance, copy_length);
      position += copy_length;
      if (remember) distances.push(distance);
    }
  }
  target.position = position;
  reader = bits;
  return valid && !bits.overrun();
}

}  // namespace brotli
