/*
 * Computes SipHash under a 16-byte key. absorb seeds a four-word State from the key and compresses
 * every 8-byte little-endian block, plus a last block carrying the length, with c rounds each.
 * hash64 or hash128 then run d rounds per output word, and each word is the XOR of the four state
 * words.
 */
#include "siphash/siphash.h"

#include <cstddef>

namespace siphash {
namespace {

// Byte 0 becomes the lowest byte. n is at most 8, and n = 0 gives 0.
std::uint64_t load_le64(const std::uint8_t* p, std::size_t n) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void rounds(int count) {
    for (int i = 0; i < count; ++i) round();
  }

  std::uint64_t word() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Initialisation and compression of the whole message, including the final block that carries
// the length; leaves the state ready for the first finalisation.
State absorb(const Key& key, std::span<const std::uint8_t> message, int c, bool wide) {
  const std::uint64_t k0 = load_le64(key.data(), 8);
  const std::uint64_t k1 = load_le64(key.data() + 8, 8);
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  if (wide) s.v1 ^= 0xee;

  // The size rounded down to a multiple of 8, so an 11-byte message gives one full block and a
  // 3-byte tail.
  const std::size_t full = message.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < full; i += 8) {
    const std::uint64_t m = load_le64(message.data() + i, 8);
    s.v3 ^= m;
    s.rounds(c);
    s.v0 ^= m;
  }
  // Only the low 8 bits of the length survive the shift into the top byte, so a 300-byte message
  // stores 44, and an empty message yields 0.
  const std::uint64_t last = (std::uint64_t{message.size()} << 56) |
                             load_le64(message.data() + full, message.size() - full);
  s.v3 ^= last;
  s.rounds(c);
  s.v0 ^= last;
  return s;
}

}  // namespace

std::uint64_t hash64(const Key& key, std::span<const std::uint8_t> message, Rounds rounds) {
  State s = absorb(key, message, rounds.compression, false);
  s.v2 ^= 0xff;
  s.rounds(rounds.finalization);
  return s.word();
}

Hash128 hash128(const Key& key, std::span<const std::uint8_t> message, Rounds rounds) {
  State s = absorb(key, message, rounds.compression, true);
  s.v2 ^= 0xee;
  s.rounds(rounds.finalization);
  // The second word comes from the state after further rounds on top of this one.
  const std::uint64_t first = s.word();
  s.v1 ^= 0xdd;
  s.rounds(rounds.finalization);
  return {first, s.word()};
}

}  // namespace siphash
