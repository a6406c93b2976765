#include "transform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace brotli {
namespace {

enum class Kind : std::uint8_t { kIdentity, kOmitFirst, kOmitLast, kUppercaseFirst, kUppercaseAll };

struct Transform {
  std::string_view prefix;
  Kind kind;
  std::uint8_t omitted;  // bytes dropped by kOmitFirst and kOmitLast
  std::string_view suffix;
};

constexpr Transform id(std::string_view prefix, std::string_view suffix) {
  return {prefix, Kind::kIdentity, 0, suffix};
}
constexpr Transform first(std::string_view prefix, std::string_view suffix) {
  return {prefix, Kind::kUppercaseFirst, 0, suffix};
}
constexpr Transform all(std::string_view prefix, std::string_view suffix) {
  return {prefix, Kind::kUppercaseAll, 0, suffix};
}
constexpr Transform omit_first(std::uint8_t count) {
  return {"", Kind::kOmitFirst, count, ""};
}
constexpr Transform omit_last(std::uint8_t count, std::string_view suffix = "") {
  return {"", Kind::kOmitLast, count, suffix};
}

constexpr std::array<Transform, kTransformCount> kTransforms = {
    id("", ""),               // 0
    id("", " "),              // 1
    id(" ", " "),             // 2
    omit_first(1),            // 3
    first("", " "),           // 4
    id("", " the "),          // 5
    id(" ", ""),              // 6
    id("s ", " "),            // 7
    id("", " of "),           // 8
    first("", ""),            // 9
    id("", " and "),          // 10
    omit_first(2),            // 11
    omit_last(1),             // 12
    id(", ", " "),            // 13
    id("", ", "),             // 14
    first(" ", " "),          // 15
    id("", " in "),           // 16
    id("", " to "),           // 17
    id("e ", " "),            // 18
    id("", "\""),             // 19
    id("", "."),              // 20
    id("", "\">"),            // 21
    id("", "\n"),             // 22
    omit_last(3),             // 23
    id("", "]"),              // 24
    id("", " for "),          // 25
    omit_first(3),            // 26
    omit_last(2),             // 27
    id("", " a "),            // 28
    id("", " that "),         // 29
    first(" ", ""),           // 30
    id("", ". "),             // 31
    id(".", ""),              // 32
    id(" ", ", "),            // 33
    omit_first(4),            // 34
    id("", " with "),         // 35
    id("", "'"),              // 36
    id("", " from "),         // 37
    id("", " by "),           // 38
    omit_first(5),            // 39
    omit_first(6),            // 40
    id(" the ", ""),          // 41
    omit_last(4),             // 42
    id("", ". The "),         // 43
    all("", ""),              // 44
    id("", " on "),           // 45
    id("", " as "),           // 46
    id("", " is "),           // 47
    omit_last(7),             // 48
    omit_last(1, "ing "),     // 49
    id("", "\n\t"),           // 50
    id("", ":"),              // 51
    id(" ", ". "),            // 52
    id("", "ed "),            // 53
    omit_first(9),            // 54
    omit_first(7),            // 55
    omit_last(6),             // 56
    id("", "("),              // 57
    first("", ", "),          // 58
    omit_last(8),             // 59
    id("", " at "),           // 60
    id("", "ly "),            // 61
    id(" the ", " of "),      // 62
    omit_last(5),             // 63
    omit_last(9),             // 64
    first(" ", ", "),         // 65
    first("", "\""),          // 66
    id(".", "("),             // 67
    all("", " "),             // 68
    first("", "\">"),         // 69
    id("", "=\""),            // 70
    id(" ", "."),             // 71
    id(".com/", ""),          // 72
    id(" the ", " of the "),  // 73
    first("", "'"),           // 74
    id("", ". This "),        // 75
    id("", ","),              // 76
    id(".", " "),             // 77
    first("", "("),           // 78
    first("", "."),           // 79
    id("", " not "),          // 80
    id(" ", "=\""),           // 81
    id("", "er "),            // 82
    all(" ", " "),            // 83
    id("", "al "),            // 84
    all(" ", ""),             // 85
    id("", "='"),             // 86
    all("", "\""),            // 87
    first("", ". "),          // 88
    id(" ", "("),             // 89
    id("", "ful "),           // 90
    first(" ", ". "),         // 91
    id("", "ive "),           // 92
    id("", "less "),          // 93
    all("", "'"),             // 94
    id("", "est "),           // 95
    first(" ", "."),          // 96
    all("", "\">"),           // 97
    id(" ", "='"),            // 98
    first("", ","),           // 99
    id("", "ize "),           // 100
    all("", "."),             // 101
    id("\xc2\xa0", ""),       // 102
    id(" ", ","),             // 103
    first("", "=\""),         // 104
    all("", "=\""),           // 105
    id("", "ous "),           // 106
    all("", ", "),            // 107
    first("", "='"),          // 108
    first(" ", ","),          // 109
    all(" ", "=\""),          // 110
    all(" ", ", "),           // 111
    all("", ","),             // 112
    all("", "("),             // 113
    all("", ". "),            // 114
    all(" ", "."),            // 115
    all("", "='"),            // 116
    all(" ", ". "),           // 117
    first(" ", "=\""),        // 118
    all(" ", "='"),           // 119
    first(" ", "='"),         // 120
};

// Upper-cases the character starting at `word[0]` the way the format defines it (an ASCII
// letter, or a flip of one bit in the following byte of a multi-byte sequence) and returns the
// length of that character.
unsigned uppercase_character(std::uint8_t* word, unsigned length) {
  if (word[0] < 0xc0) {
    if (word[0] >= 'a' && word[0] <= 'z') word[0] ^= 0x20;
    return 1;
  }
  if (word[0] < 0xe0) {
    if (length > 1) word[1] ^= 0x20;
    return 2;
  }
  if (length > 2) word[2] ^= 0x05;
  return 3;
}

// A transform as transform_word applies it: prefix and suffix in fixed 8-byte fields, so that
// each is written with one store of all 8 bytes (what follows the text is overwritten next).
struct PackedTransform {
  std::array<std::uint8_t, 8> prefix;
  std::array<std::uint8_t, 8> suffix;
  std::uint8_t prefix_length;
  std::uint8_t suffix_length;
  Kind kind;
  std::uint8_t omitted;
};

constexpr std::array<PackedTransform, kTransformCount> kPackedTransforms = [] {
  std::array<PackedTransform, kTransformCount> packed{};
  for (unsigned i = 0; i < kTransformCount; ++i) {
    const Transform& t = kTransforms[i];
    PackedTransform& p = packed[i];
    std::copy(t.prefix.begin(), t.prefix.end(), p.prefix.begin());
    std::copy(t.suffix.begin(), t.suffix.end(), p.suffix.begin());
    p.prefix_length = static_cast<std::uint8_t>(t.prefix.size());
    p.suffix_length = static_cast<std::uint8_t>(t.suffix.size());
    p.kind = t.kind;
    p.omitted = t.omitted;
  }
  return packed;
}();

static_assert(std::all_of(kTransforms.begin(), kTransforms.end(), [](const Transform& t) {
  return t.prefix.size() <= 5 && t.suffix.size() <= 8;
}));

// Copies `length` bytes (up to 24) in two overlapping fixed-size copies, reading and writing
// only those bytes.
void copy_short(std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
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

}  // namespace

unsigned transform_word(std::span<const std::uint8_t> word, unsigned transform, std::uint8_t* out) {
  const PackedTransform& t = kPackedTransforms[transform];
  std::memcpy(out, t.prefix.data(), 8);
  std::uint8_t* const body = out + t.prefix_length;
  std::size_t begin = 0;
  std::size_t end = word.size();
  if (t.kind == Kind::kOmitFirst) begin = std::min<std::size_t>(t.omitted, end);
  if (t.kind == Kind::kOmitLast) end -= std::min<std::size_t>(t.omitted, end);
  const auto body_length = static_cast<unsigned>(end - begin);
  copy_short(body, word.data() + begin, body_length);
  if (t.kind == Kind::kUppercaseFirst && body_length > 0) {
    uppercase_character(body, body_length);
  } else if (t.kind == Kind::kUppercaseAll) {
    for (unsigned i = 0; i < body_length;) i += uppercase_character(body + i, body_length - i);
  }
  std::memcpy(body + body_length, t.suffix.data(), 8);
  return t.prefix_length + body_length + t.suffix_length;
}

}  // namespace brotli
