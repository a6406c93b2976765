// The 121 transforms that turn a static dictionary word into the bytes of a reference.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace brotli {

inline constexpr unsigned kTransformCount = 121;

// The longest transform output: the longest word with the longest prefix and suffix.
inline constexpr unsigned kMaxTransformedLength = 24 + 5 + 8;

enum class TransformKind : std::uint8_t {
  kIdentity,
  kOmitFirst,
  kOmitLast,
  kUppercaseFirst,
  kUppercaseAll
};

// A transform as transform_word applies it: prefix and suffix in fixed 8-byte fields, so that
// each is written with one store of all 8 bytes (what follows the text is overwritten next).
struct PackedTransform {
  std::array<std::uint8_t, 8> prefix;
  std::array<std::uint8_t, 8> suffix;
  std::uint8_t prefix_length;
  std::uint8_t suffix_length;
  TransformKind kind;
  std::uint8_t omitted;  // bytes dropped by kOmitFirst and kOmitLast
};

extern const std::array<PackedTransform, kTransformCount> kPackedTransforms;

// Upper-cases the first character of a transformed word (kUppercaseFirst) or all of them
// (kUppercaseAll), the way the format defines it.
void uppercase_body(std::uint8_t* body, unsigned length, TransformKind kind);

// Copies `length` bytes (up to 24) in two overlapping fixed-size copies, reading and writing
// only those bytes.
[[gnu::always_inline]] inline void copy_short(std::uint8_t* out, const std::uint8_t* in,
                                              std::size_t length) {
  if (length >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + length - 16, in + length - 16, 16);
  } else if (length >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + length - 8, in + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + length - 4, in + length - 4, 4);
  } else {
    for (std::size_t i = 0; i < length; ++i) out[i] = in[i];
  }
}

// Writes the transformed word to `out` (room for kMaxTransformedLength bytes) and returns its
// length; the bytes after it, up to kMaxTransformedLength, may be overwritten too. `transform` is
// below kTransformCount.
[[gnu::always_inline]] inline unsigned transform_word(std::span<const std::uint8_t> word,
                                                      unsigned transform, std::uint8_t* out) {
  const PackedTransform& t = kPackedTransforms[transform];
  std::memcpy(out, t.prefix.data(), 8);
  std::uint8_t* const body = out + t.prefix_length;
  std::size_t begin = 0;
  std::size_t end = word.size();
  if (t.kind == TransformKind::kOmitFirst) begin = std::min<std::size_t>(t.omitted, end);
  if (t.kind == TransformKind::kOmitLast) end -= std::min<std::size_t>(t.omitted, end);
  const auto body_length = static_cast<unsigned>(end - begin);
  copy_short(body, word.data() + begin, body_length);
  if (t.kind >= TransformKind::kUppercaseFirst) uppercase_body(body, body_length, t.kind);
  std::memcpy(body + body_length, t.suffix.data(), 8);
  return t.prefix_length + body_length + t.suffix_length;
}

}  // namespace brotli
