// Context maps: which tree each (block type, context) pair uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bit_reader.h"

namespace brotli {

// Reads a map of `size` entries over `trees` trees (at least 2). False when malformed.
bool read_context_map(BitReader& reader, unsigned trees, std::size_t size,
                      std::vector<std::uint8_t>& map);

}  // namespace brotli
