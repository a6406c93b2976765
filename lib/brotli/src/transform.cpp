/*
 * Defines the 121 word transforms as readable records of prefix, kind, omitted count and suffix.
 * At compile time it converts them into the fixed-field PackedTransform table that transform_word
 * reads by index. A compile-time check keeps every prefix within 5 bytes and every suffix within
 * 8, which are the sizes kMaxTransformedLength counts on. The upper-casing that transform_word
 * applies for the two uppercase kinds is also here: uppercase_body walks the body one character at
 * a time through uppercase_character.
 */
#include "transform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace brotli {
namespace {

using Kind = TransformKind;

// A transform in readable form, used only to build kPacked.
struct Transform {
  std::string_view prefix;
  Kind kind;
  std::uint8_t omitted;  // bytes dropped by kOmitFirst and kOmitLast
  std::string_view suffix;
};

// Shorthands for the table rows. Only the omit kinds set a nonzero omitted count, and omit_first
// never takes a suffix.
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

// Each entry's position is the transform number that a dictionary reference selects, and kPacked
// keeps that position, so reordering rows changes what every such reference decodes to.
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
  // Below 0xc0 the character is a single byte, either ASCII or a stray continuation byte. Only a
  // to z change, by flipping bit 0x20, so 'q' becomes 'Q'.
  if (word[0] < 0xc0) {
    if (word[0] >= 'a' && word[0] <= 'z') word[0] ^= 0x20;
    return 1;
  }
  // A two-byte lead: flip 0x20 in the second byte, so c3 a9 becomes c3 89. With only one byte left
  // nothing is flipped, but 2 is still returned.
  if (word[0] < 0xe0) {
    if (length > 1) word[1] ^= 0x20;
    return 2;
  }
  // Any lead from 0xe0 up is treated as three bytes long, and 0x05 is flipped in its third byte
  // when that byte is within length.
  if (length > 2) word[2] ^= 0x05;
  return 3;
}

constexpr std::array<PackedTransform, kTransformCount> kPacked = [] {
  // Value-initialised, so the field bytes past each prefix and suffix are zero.
  std::array<PackedTransform, kTransformCount> packed{};
  for (unsigned i = 0; i < kTransformCount; ++i) {
    const Transform& t = kTransforms[i];
    PackedTransform& p = packed[i];
    // The texts fit the 8-byte fields because of the length check below.
    std::copy(t.prefix.begin(), t.prefix.end(), p.prefix.begin());
    std::copy(t.suffix.begin(), t.suffix.end(), p.suffix.begin());
    p.prefix_length = static_cast<std::uint8_t>(t.prefix.size());
    p.suffix_length = static_cast<std::uint8_t>(t.suffix.size());
    p.kind = t.kind;
    p.omitted = t.omitted;
  }
  return packed;
}();

// Bounds the lengths that kMaxTransformedLength (24 + 5 + 8) and the single 8-byte field stores
// depend on.
static_assert(std::all_of(kTransforms.begin(), kTransforms.end(), [](const Transform& t) {
  return t.prefix.size() <= 5 && t.suffix.size() <= 8;
}));

}  // namespace

// The definition of the header's extern table, copied from the compile-time result.
constexpr std::array<PackedTransform, kTransformCount> kPackedTransforms = kPacked;

void uppercase_body(std::uint8_t* body, unsigned length, TransformKind kind) {
  // Only the first character changes, and an empty body is left untouched.
  if (kind == Kind::kUppercaseFirst) {
    if (length > 0) uppercase_character(body, length);
  } else {
    // Advances by each character's byte count. A count that runs past the end stops the loop, and
    // uppercase_character is passed only the bytes left, so it never writes beyond the body.
    for (unsigned i = 0; i < length;) i += uppercase_character(body + i, length - i);
  }
}

}  // namespace brotli
