#include "commands.h"

#include <algorithm>
#include <array>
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
    // Most copies are short: the first chunk goes without a loop (the length is at least 2).
    std::memcpy(dst, src, 16);
    for (std::uint32_t i = 16; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (distance >= 8) {
    for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else {
    for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
  }
}

// Writes the dictionary word that `index` (distance beyond the window, less one) selects among
// the words of `length` bytes, transformed. Returns the bytes written (a transform may leave
// none), or -1 when there is no such word or the result does not fit in `room`. With
// `writable` bytes at `dst` (room plus slack) the word is transformed in place when it surely
// fits, through a buffer otherwise.
int copy_dictionary_word(const std::uint8_t* dictionary, std::uint8_t* dst, std::size_t room,
                         std::size_t writable, std::uint32_t index, std::uint32_t length) {
  if (length < kMinWordLength || length > kMaxWordLength) return -1;
  const unsigned count_bits = kWordCountBits[length];
  const std::uint32_t word = index & ((1u << count_bits) - 1);
  const std::uint32_t transform = index >> count_bits;
  if (transform >= kTransformCount) return -1;
  const std::span<const std::uint8_t> bytes(dictionary + kWordOffsets[length] + word * length,
                                            length);
  if (writable >= kMaxTransformedLength) {
    const unsigned written = transform_word(bytes, transform, dst);
    return written <= room ? static_cast<int>(written) : -1;
  }
  std::uint8_t transformed[kMaxTransformedLength];
  const unsigned written = transform_word(bytes, transform, transformed);
  if (written > room) return -1;
  std::memcpy(dst, transformed, written);
  return static_cast<int>(written);
}

// Decodes literals with the code of each: picked through the context of the two previous bytes,
// or the same for all when all contexts of the block type share one tree.
class LiteralCodes {
 public:
  explicit LiteralCodes(const CompressedHeader& header)
      : header_(header), codes_(header.literals.codes()) {}

  // The code of each context is looked up once per block, which takes a load off each literal.
  void select(unsigned block_type) {
    const std::uint8_t* map = header_.literal_map.data() + (block_type << kLiteralContextBits);
    lookup_ = &context_lookup(header_.literal_modes[block_type]);
    if (header_.literal_map_is_uniform[block_type]) {
      single_ = codes_[map[0]];
      return;
    }
    single_ = nullptr;
    for (unsigned context = 0; context < (1u << kLiteralContextBits); ++context) {
      by_context_[context] = codes_[map[context]];
    }
  }

  // Decodes `count` literals to `out` from `position` on and returns the position after them.
  // Literals go two to a refill check: the reader holds at least 56 bits after a refill.
  std::size_t decode(std::uint32_t count, std::uint8_t* out, std::size_t position,
                     BitReader& bits) const {
    const std::size_t end = position + count;
    if (single_ != nullptr) {
      for (; position + 1 < end; position += 2) {
        bits.ensure(2 * kMaxCodeLength);
        out[position] = static_cast<std::uint8_t>(decode_symbol(single_, bits));
        out[position + 1] = static_cast<std::uint8_t>(decode_symbol(single_, bits));
      }
      if (position < end) out[position++] = static_cast<std::uint8_t>(read_symbol(single_, bits));
      return position;
    }
    std::uint8_t previous = position > 0 ? out[position - 1] : 0;
    std::uint8_t before_previous = position > 1 ? out[position - 2] : 0;
    const auto next = [&] {
      const PrefixEntry* code =
          by_context_[lookup_->first[previous] | lookup_->second[before_previous]];
      before_previous = previous;
      previous = static_cast<std::uint8_t>(decode_symbol(code, bits));
      out[position++] = previous;
    };
    while (position + 1 < end) {
      bits.ensure(2 * kMaxCodeLength);
      next();
      next();
    }
    if (position < end) {
      bits.ensure(kMaxCodeLength);
      next();
    }
    return position;
  }

 private:
  const CompressedHeader& header_;
  const PrefixEntry* const* codes_;
  const ContextLookup* lookup_ = nullptr;
  const PrefixEntry* single_ = nullptr;
  std::array<const PrefixEntry*, 1u << kLiteralContextBits> by_context_;
};

// The distance code of each distance context, for the current distance block type.
class DistanceCodes {
 public:
  explicit DistanceCodes(const CompressedHeader& header) : header_(header) {}

  void select(unsigned block_type) {
    const std::uint8_t* map = header_.distance_map.data() + (block_type << kDistanceContextBits);
    for (unsigned context = 0; context < (1u << kDistanceContextBits); ++context) {
      codes_[context] = header_.distances.code(map[context]);
    }
  }

  const PrefixEntry* code(unsigned context) const { return codes_[context]; }

 private:
  const CompressedHeader& header_;
  std::array<const PrefixEntry*, 1u << kDistanceContextBits> codes_;
};

// Copies earlier output, or a dictionary word when the distance reaches beyond the window (or
// beyond the output so far). False when that does not fit in the meta-block or names no word.
bool copy(std::uint8_t* out, std::size_t writable_end, std::size_t& position, std::size_t end,
          std::size_t window_size, std::uint32_t distance, std::uint32_t copy_length, bool remember,
          DistanceRing& distances, const std::uint8_t* dictionary) {
  const std::size_t max_distance = std::min(position, window_size);
  if (distance > max_distance) {
    const int written =
        copy_dictionary_word(dictionary, out + position, end - position, writable_end - position,
                             static_cast<std::uint32_t>(distance - max_distance - 1), copy_length);
    if (written < 0) return false;
    position += static_cast<std::size_t>(written);
    return true;
  }
  if (copy_length > end - position) return false;
  copy_back_reference(out + position, distance, copy_length);
  position += copy_length;
  if (remember) distances.push(distance);
  return true;
}

}  // namespace

bool decode_commands(BitReader& reader, CompressedHeader& header, DistanceRing& ring,
                     CommandTarget& target) {
  // Local copies of the reader and the last distances: the output's byte stores could alias
  // them where they live, which would reload them after every store.
  BitReader bits = reader;
  DistanceRing distances = ring;
  const std::size_t window_size = target.window_size;
  const std::size_t end = target.end;
  std::size_t position = target.position;
  std::uint8_t* out = target.output.make_room(0, 0);
  std::size_t room = target.output.room();
  const std::uint8_t* const dictionary = dictionary_bytes().data();
  // The symbols left in each category's current block are counted here; the block types' own
  // counts go stale.
  BlockTypes& literal_types = header.literal_types;
  LiteralCodes literal_codes(header);
  literal_codes.select(literal_types.type);
  std::uint32_t literals_left = literal_types.remaining;
  BlockTypes& command_types = header.command_types;
  const PrefixEntry* command_code = header.commands.code(command_types.type);
  std::uint32_t commands_left = command_types.remaining;
  BlockTypes& distance_types = header.distance_types;
  DistanceCodes distance_codes(header);
  distance_codes.select(distance_types.type);
  std::uint32_t distances_left = distance_types.remaining;
  const unsigned postfix_bits = header.postfix_bits;
  const DistanceCode* const distance_code_table = header.distance_codes.data();

  bool valid = true;
  while (valid && position < end) {
    if (bits.overrun()) {
      valid = false;
      break;
    }
    if (commands_left == 0) {
      command_types.switch_block(bits);
      command_code = header.commands.code(command_types.type);
      commands_left = command_types.remaining;
    }
    --commands_left;
    const CommandCode& command = kCommandCodes[read_symbol(command_code, bits)];
    bits.ensure(2 * kMaxLengthExtraBits);
    const std::uint32_t insert_length = command.insert_base + bits.take(command.insert_extra_bits);
    const std::uint32_t copy_length = command.copy_base + bits.take(command.copy_extra_bits);
    if (insert_length > end - position) {
      valid = false;
      break;
    }
    // Room for the literals and the longest copy the command may make, within the meta-block.
    const std::size_t needed = position + insert_length +
                               std::max<std::size_t>(copy_length, kMaxTransformedLength) +
                               kCopySlack;
    if (needed > room && std::min(needed, end + kCopySlack) > room) {
      out = target.output.make_room(std::min(needed, end + kCopySlack), end + kCopySlack);
      room = target.output.room();
    }

    for (std::uint32_t left = insert_length; left > 0;) {
      if (literals_left == 0) {
        literal_types.switch_block(bits);
        literals_left = literal_types.remaining;
        literal_codes.select(literal_types.type);
      }
      const std::uint32_t run = std::min(left, literals_left);
      literals_left -= run;
      left -= run;
      position = literal_codes.decode(run, out, position, bits);
    }
    if (position == end) break;  // the last command of a meta-block may end with its literals

    bool remember = false;
    std::uint32_t distance = distances.last(0);
    if (!command.reuses_last_distance) {
      if (distances_left == 0) {
        distance_types.switch_block(bits);
        distances_left = distance_types.remaining;
        distance_codes.select(distance_types.type);
      }
      --distances_left;
      // All but symbol 0, "the last distance", join the ring of last distances.
      const unsigned symbol = read_symbol(distance_codes.code(command.distance_context), bits);
      remember = symbol != 0;
      distance = read_distance(symbol, postfix_bits, distance_code_table, distances, bits);
    }
    valid = distance != 0 && copy(out, room, position, end, window_size, distance, copy_length,
                                  remember, distances, dictionary);
  }
  target.position = position;
  reader = bits;
  ring = distances;
  return valid && !bits.overrun();
}

}  // namespace brotli
