// SipHash-c-d keyed hash with any round counts, in its 64-bit and 128-bit output forms.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace siphash {

using Key = std::array<std::uint8_t, 16>;

// Compression rounds per 8-byte block (c) and finalisation rounds per output word (d).
struct Rounds {
  int compression;
  int finalization;
};

inline constexpr Rounds kSipHash24{2, 4};
inline constexpr Rounds kSipHash13{1, 3};

// The two output words of the 128-bit form; the digest bytes are `first` then `second`, each in
// little-endian order.
struct Hash128 {
  std::uint64_t first;
  std::uint64_t second;
};

std::uint64_t hash64(const Key& key, std::span<const std::uint8_t> message, Rounds rounds);
Hash128 hash128(const Key& key, std::span<const std::uint8_t> message, Rounds rounds);

}  // namespace siphash
