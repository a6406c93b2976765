#include "prefix_code.h"

#include <algorithm>
#include <array>
#include <bit>

namespace brotli {
namespace {

constexpr unsigned kMaxAlphabetSize = 704;
constexpr unsigned kCodeLengthCodes = 18;
constexpr unsigned kRepeatPrevious = 16;  // the code after it, 17, repeats zero
constexpr int kSymbolSpace = 1 << kMaxCodeLength;
constexpr unsigned kDefaultPreviousLength = 8;

// The order in which the code length code's own lengths are stored.
constexpr std::array<std::uint8_t, kCodeLengthCodes> kCodeLengthOrder = {
    1, 2, 3, 4, 0, 5, 17, 6, 16, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The fixed code of those lengths (0 to 5), indexed by the next four bits of the stream.
// clang-format off
constexpr std::array<PrefixEntry, 16> kCodeLengthLengthCode = {{
    {2, 0}, {2, 4}, {2, 3}, {3, 2}, {2, 0}, {2, 4}, {2, 3}, {4, 1},
    {2, 0}, {2, 4}, {2, 3}, {3, 2}, {2, 0}, {2, 4}, {2, 3}, {4, 5}}};
// clang-format on

std::uint16_t reverse_bits(std::uint16_t code, unsigned length) {
  std::uint16_t reversed = 0;
  for (unsigned i = 0; i < length; ++i) {
    reversed = static_cast<std::uint16_t>((reversed << 1) | (code & 1));
    code >>= 1;
  }
  return reversed;
}

// Appends the decoding table of a complete canonical code given by its code lengths.
void build_table(const std::uint8_t* lengths, unsigned alphabet_size,
                 std::vector<PrefixEntry>& tables) {
  std::array<std::uint16_t, kMaxCodeLength + 1> count{};
  for (unsigned symbol = 0; symbol < alphabet_size; ++symbol) {
    if (lengths[symbol] != 0) ++count[lengths[symbol]];
  }
  // The first canonical code of each length.
  std::array<std::uint16_t, kMaxCodeLength + 1> next_code{};
  unsigned code = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    code = (code + count[length - 1]) << 1;
    next_code[length] = static_cast<std::uint16_t>(code);
  }

  std::array<std::uint16_t, kMaxAlphabetSize> reversed{};
  std::array<std::uint8_t, 1u << kRootBits> longest{};
  for (unsigned symbol = 0; symbol < alphabet_size; ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    reversed[symbol] = reverse_bits(next_code[length]++, length);
    if (length > kRootBits) {
      auto& slot = longest[reversed[symbol] & ((1u << kRootBits) - 1)];
      slot = std::max<std::uint8_t>(slot, static_cast<std::uint8_t>(length));
    }
  }

  const std::size_t base = tables.size();
  std::size_t size = 1u << kRootBits;
  for (unsigned prefix = 0; prefix < longest.size(); ++prefix) {
    if (longest[prefix] != 0) size += std::size_t{1} << (longest[prefix] - kRootBits);
  }
  tables.resize(base + size);
  PrefixEntry* root = tables.data() + base;
  std::uint16_t offset = 1u << kRootBits;
  for (unsigned prefix = 0; prefix < longest.size(); ++prefix) {
    if (longest[prefix] == 0) continue;
    root[prefix] = {longest[prefix], offset};
    offset = static_cast<std::uint16_t>(offset + (1u << (longest[prefix] - kRootBits)));
  }
  for (unsigned symbol = 0; symbol < alphabet_size; ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const auto value = static_cast<std::uint16_t>(symbol);
    if (length <= kRootBits) {
      for (unsigned i = reversed[symbol]; i < (1u << kRootBits); i += 1u << length) {
        root[i] = {static_cast<std::uint8_t>(length), value};
      }
      continue;
    }
    const PrefixEntry sub = root[reversed[symbol] & ((1u << kRootBits) - 1)];
    const unsigned sub_bits = sub.bits - kRootBits;
    const unsigned step = 1u << (length - kRootBits);
    for (unsigned i = reversed[symbol] >> kRootBits; i < (1u << sub_bits); i += step) {
      root[sub.value + i] = {static_cast<std::uint8_t>(length - kRootBits), value};
    }
  }
}

// A code of one symbol takes no bits at all.
void build_single_symbol_table(std::uint16_t symbol, std::vector<PrefixEntry>& tables) {
  tables.resize(tables.size() + (1u << kRootBits), PrefixEntry{0, symbol});
}

bool read_simple_code(BitReader& reader, unsigned alphabet_size, std::vector<PrefixEntry>& tables) {
  const unsigned count = reader.read(2) + 1;
  const unsigned symbol_bits = static_cast<unsigned>(std::bit_width(alphabet_size - 1));
  std::array<std::uint16_t, 4> symbols{};
  for (unsigned i = 0; i < count; ++i) {
    symbols[i] = static_cast<std::uint16_t>(reader.read(symbol_bits));
    if (symbols[i] >= alphabet_size) return false;
    for (unsigned j = 0; j < i; ++j) {
      if (symbols[j] == symbols[i]) return false;
    }
  }
  if (count == 1) {
    build_single_symbol_table(symbols[0], tables);
    return true;
  }
  std::array<std::uint8_t, 4> code_lengths{1, 1, 0, 0};
  if (count == 3) code_lengths = {1, 2, 2, 0};
  if (count == 4)
    code_lengths = reader.read(1) ? std::array<std::uint8_t, 4>{1, 2, 3, 3}
                                  : std::array<std::uint8_t, 4>{2, 2, 2, 2};
  std::array<std::uint8_t, kMaxAlphabetSize> lengths{};
  for (unsigned i = 0; i < count; ++i) lengths[symbols[i]] = code_lengths[i];
  build_table(lengths.data(), alphabet_size, tables);
  return true;
}

unsigned read_code_length_length(BitReader& reader) {
  reader.ensure(4);
  const PrefixEntry entry = kCodeLengthLengthCode[reader.peek() & 15];
  reader.drop(entry.bits);
  return entry.value;
}

// Reads the lengths of the code that codes the symbols' code lengths.
bool read_code_length_code(BitReader& reader, unsigned skipped,
                           std::vector<PrefixEntry>& code_length_code) {
  std::array<std::uint8_t, kCodeLengthCodes> lengths{};
  int space = 32;
  unsigned nonzero = 0;
  std::uint16_t last_nonzero = 0;
  for (unsigned i = skipped; i < kCodeLengthCodes && space > 0; ++i) {
    const unsigned length = read_code_length_length(reader);
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
    if (length != 0) {
      space -= 32 >> length;
      ++nonzero;
      last_nonzero = kCodeLengthOrder[i];
    }
  }
  if (nonzero == 1) {
    build_single_symbol_table(last_nonzero, code_length_code);
    return true;
  }
  if (space != 0) return false;
  build_table(lengths.data(), kCodeLengthCodes, code_length_code);
  return true;
}

bool read_complex_code(BitReader& reader, unsigned skipped, unsigned alphabet_size,
                       std::vector<PrefixEntry>& tables) {
  std::vector<PrefixEntry> code_length_code;
  if (!read_code_length_code(reader, skipped, code_length_code)) return false;

  std::array<std::uint8_t, kMaxAlphabetSize> lengths{};
  unsigned symbol = 0;
  unsigned previous_length = kDefaultPreviousLength;
  unsigned repeat = 0;
  unsigned repeat_code = 0;  // the repeat code that produced `repeat`, 0 when none did
  int space = kSymbolSpace;
  while (symbol < alphabet_size && space > 0) {
    if (reader.overrun()) return false;
    const unsigned code = read_symbol(code_length_code.data(), reader);
    if (code < kRepeatPrevious) {
      lengths[symbol++] = static_cast<std::uint8_t>(code);
      repeat_code = 0;
      if (code != 0) {
        previous_length = code;
        space -= kSymbolSpace >> code;
      }
      continue;
    }
    const unsigned extra_bits = code == kRepeatPrevious ? 2 : 3;
    const unsigned length = code == kRepeatPrevious ? previous_length : 0;
    const unsigned old_repeat = repeat_code == code ? repeat : 0;
    repeat = old_repeat > 0 ? (old_repeat - 2) << extra_bits : 0;
    repeat += reader.read(extra_bits) + 3;
    repeat_code = code;
    const unsigned added = repeat - old_repeat;
    if (added > alphabet_size - symbol) return false;
    std::fill_n(lengths.begin() + symbol, added, static_cast<std::uint8_t>(length));
    symbol += added;
    if (length != 0) space -= static_cast<int>(added) * (kSymbolSpace >> length);
  }
  if (space != 0) return false;
  build_table(lengths.data(), alphabet_size, tables);
  return true;
}

}  // namespace

bool read_prefix_code(BitReader& reader, unsigned alphabet_size, std::vector<PrefixEntry>& tables) {
  const unsigned kind = reader.read(2);
  if (kind == 1) return read_simple_code(reader, alphabet_size, tables);
  return read_complex_code(reader, kind, alphabet_size, tables);
}

bool PrefixCodeGroup::read(BitReader& reader, unsigned alphabet_size, unsigned count) {
  tables_.clear();
  std::vector<std::size_t> offsets(count);
  for (unsigned i = 0; i < count; ++i) {
    offsets[i] = tables_.size();
    if (!read_prefix_code(reader, alphabet_size, tables_) || reader.overrun()) return false;
  }
  codes_.resize(count);
  for (unsigned i = 0; i < count; ++i) codes_[i] = tables_.data() + offsets[i];
  return true;
}

}  // namespace brotli
