// The body of a compressed meta-block: a sequence of commands, each inserting literals and then
// copying earlier output or a static dictionary word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bit_reader.h"
#include "distance.h"
#include "meta_block.h"
#include "output_buffer.h"

namespace brotli {

struct CommandTarget {
  OutputBuffer& output;     // grown as the commands need room
  std::size_t position;     // where the meta-block continues
  std::size_t end;          // where it ends
  std::size_t window_size;  // the furthest a copy may reach back
};

// Bytes past the end of a meta-block that copies may scribble on.
inline constexpr std::size_t kCopySlack = 16;

// Decodes commands until the meta-block's end. False when malformed; `target.position` then
// tells how far decoding got.
bool decode_commands(BitReader& reader, CompressedHeader& header, DistanceRing& distances,
                     CommandTarget& target);

}  // namespace brotli
