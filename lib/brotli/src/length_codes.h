// The fixed tables that turn a symbol plus extra bits into a length or a count.
#pragma once

#include <array>
#include <cstdint>

#include "bit_reader.h"
#include "context.h"

namespace brotli {

struct LengthCode {
  std::uint32_t base;
  std::uint8_t extra_bits;
};

inline constexpr std::array<LengthCode, 26> kBlockCountCodes = {{
    {1, 2},     {5, 2},     {9, 2},     {13, 2},    {17, 3},     {25, 3},  {33, 3},
    {41, 3},    {49, 4},    {65, 4},    {81, 4},    {97, 4},     {113, 5}, {145, 5},
    {177, 5},   {209, 5},   {241, 6},   {305, 6},   {369, 7},    {497, 8}, {753, 9},
    {1265, 10}, {2289, 11}, {4337, 12}, {8433, 13}, {16625, 24},
}};

inline constexpr std::array<LengthCode, 24> kInsertLengthCodes = {{
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},     {5, 0},     {6, 1},     {8, 1},
    {10, 2},  {14, 2},  {18, 3},  {26, 3},  {34, 4},    {50, 4},    {66, 5},    {98, 5},
    {130, 6}, {194, 7}, {322, 8}, {578, 9}, {1090, 10}, {2114, 12}, {6210, 14}, {22594, 24},
}};

inline constexpr std::array<LengthCode, 24> kCopyLengthCodes = {{
    {2, 0},  {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},     {9, 0},
    {10, 1}, {12, 1},  {14, 2},  {18, 2},  {22, 3},  {30, 3},  {38, 4},    {54, 4},
    {70, 5}, {102, 5}, {134, 6}, {198, 7}, {326, 8}, {582, 9}, {1094, 10}, {2118, 24},
}};

inline constexpr unsigned kInsertAndCopyAlphabetSize = 704;

// The most extra bits of an insert or a copy length.
inline constexpr unsigned kMaxLengthExtraBits = 24;

// What one insert-and-copy symbol stands for, packed into 8 bytes.
struct CommandCode {
  std::uint16_t insert_base;
  std::uint16_t copy_base;
  std::uint8_t insert_extra_bits;
  std::uint8_t copy_extra_bits;
  bool reuses_last_distance;  // the distance is not coded: it is the last one used
  // The distance context of every copy length the symbol codes: a copy length with extra bits
  // is above 4, so the base tells.
  std::uint8_t distance_context;
};

// The symbols come in cells of 64: each cell pairs a range of 8 insert length codes with a range
// of 8 copy length codes; the first two cells also imply the last distance.
inline constexpr std::array<CommandCode, kInsertAndCopyAlphabetSize> kCommandCodes = [] {
  constexpr std::array<std::uint8_t, 11> kInsertBase = {0, 0, 0, 0, 8, 8, 0, 16, 8, 16, 16};
  constexpr std::array<std::uint8_t, 11> kCopyBase = {0, 8, 0, 8, 0, 8, 16, 0, 16, 8, 16};
  std::array<CommandCode, kInsertAndCopyAlphabetSize> codes{};
  for (unsigned symbol = 0; symbol < kInsertAndCopyAlphabetSize; ++symbol) {
    const unsigned cell = symbol >> 6;
    const LengthCode insert = kInsertLengthCodes[kInsertBase[cell] + ((symbol >> 3) & 7)];
    const LengthCode copy = kCopyLengthCodes[kCopyBase[cell] + (symbol & 7)];
    codes[symbol] = {static_cast<std::uint16_t>(insert.base),
                     static_cast<std::uint16_t>(copy.base),
                     insert.extra_bits,
                     copy.extra_bits,
                     cell < 2,
                     static_cast<std::uint8_t>(distance_context(copy.base))};
  }
  return codes;
}();

static_assert(sizeof(CommandCode) == 8);
static_assert(kInsertLengthCodes.back().base <= 0xffff && kCopyLengthCodes.back().base <= 0xffff);

inline std::uint32_t read_length(const LengthCode& code, BitReader& reader) {
  return code.base + reader.read(code.extra_bits);
}

// Reads a count from 1 to 256 (numbers of block types and of trees).
inline unsigned read_count_256(BitReader& reader) {
  if (reader.read(1) == 0) return 1;
  const unsigned bits = reader.read(3);
  if (bits == 0) return 2;
  return (1u << bits) + 1 + reader.read(bits);
}

}  // namespace brotli
