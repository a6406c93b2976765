// Literal and distance contexts.
#pragma once

#include <array>
#include <cstdint>

namespace brotli {

inline constexpr unsigned kLiteralContextBits = 6;
inline constexpr unsigned kDistanceContextBits = 2;

// The four ways a literal block type derives its context from the two previous bytes.
enum class ContextMode : std::uint8_t { kLsb6 = 0, kMsb6 = 1, kUtf8 = 2, kSigned = 3 };

// For one mode, the context is first[p1] | second[p2], p1 being the byte just before.
struct ContextLookup {
  std::array<std::uint8_t, 256> first;
  std::array<std::uint8_t, 256> second;
};

const ContextLookup& context_lookup(ContextMode mode);

// The distance context of a copy of `copy_length` bytes (at least 2).
constexpr unsigned distance_context(std::uint32_t copy_length) {
  return copy_length > 4 ? 3 : copy_length - 2;
}

}  // namespace brotli
