#include "prefix_code.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// Each byte with its bits in reverse order.
constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
  std::array<std::uint8_t, 256> reversed{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (byte & (1u << bit)) reversed[byte] |= static_cast<std::uint8_t>(0x80u >> bit);
    }
  }
  return reversed;
}();

// A code word as the stream holds it: its first bit lowest.
unsigned reverse_bits(unsigned code, unsigned length) {
  const unsigned reversed16 = (kReversedBytes[code & 0xff] << 8) | kReversedBytes[code >> 8];
  return reversed16 >> (16 - length);
}

void fill(PrefixEntry* table, unsigned first, unsigned step, unsigned end, PrefixEntry entry) {
  std::uint32_t packed;  // one store per entry
  std::memcpy(&packed, &entry, sizeof packed);
  for (unsigned i = first; i < end; i += step) std::memcpy(table + i, &packed, sizeof packed);
}

// The code lengths of a code, kept with the list of symbols that have one.
struct CodeLengths {
  void add(unsigned symbol, unsigned length) {
    of[symbol] = static_cast<std::uint8_t>(length);
    used[used_count++] = static_cast<std::uint16_t>(symbol);
  }

  std::array<std::uint8_t, kMaxAlphabetSize> of;     // valid for the symbols in `used` only
  std::array<std::uint16_t, kMaxAlphabetSize> used;  // ascending
  unsigned used_count = 0;
};

// Appends the decoding table of a complete canonical code given by its code lengths.
//
// Symbols are taken in canonical order (by length, then value), in which the code words
// increase. So the words longer than kRootBits that share their first kRootBits bits come one
// after another; each such group gets a sub-table as large as its longest word needs.
void build_table(const CodeLengths& code, PrefixTables& tables) {
  const std::uint8_t* const lengths = code.of.data();
  const unsigned used = code.used_count;
  std::array<std::uint16_t, kMaxCodeLength + 2> start{};  // where each length begins in `sorted`
  for (unsigned i = 0; i < used; ++i) ++start[lengths[code.used[i]] + 1];
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) start[length + 1] += start[length];
  std::array<std::uint16_t, kMaxAlphabetSize> sorted;
  for (unsigned i = 0; i < used; ++i) sorted[start[lengths[code.used[i]]]++] = code.used[i];
  // start[length] now is where the next length begins.

  // The words, in the stream's bit order.
  std::array<std::uint16_t, kMaxAlphabetSize> words;
  // The first word is all zeros whatever its length, so no length needs reading before it.
  unsigned word = 0;
  unsigned previous_length = 0;
  for (unsigned i = 0; i < used; ++i) {
    const unsigned length = lengths[sorted[i]];
    word <<= length - previous_length;
    previous_length = length;
    words[i] = static_cast<std::uint16_t>(reverse_bits(word++, length));
  }

  // Sub-tables: one per group of long words with the same root bits, sized by the group's
  // last (longest) word.
  const unsigned first_long = start[kRootBits];
  constexpr unsigned kRootMask = (1u << kRootBits) - 1;
  std::size_t size = 1u << kRootBits;
  for (unsigned i = first_long; i < used; ++i) {
    if (i + 1 == used || (words[i + 1] & kRootMask) != (words[i] & kRootMask)) {
      size += std::size_t{1} << (lengths[sorted[i]] - kRootBits);
    }
  }
  const std::size_t base = tables.size();
  tables.resize(base + size);
  PrefixEntry* root = tables.data() + base;

  // With no word longer than the root, the root repeats with the period of the longest word:
  // fill one period, then copy it.
  const unsigned period = 1u << std::min<unsigned>(lengths[sorted[used - 1]], kRootBits);
  for (unsigned i = 0; i < first_long; ++i) {
    const auto length = static_cast<std::uint16_t>(lengths[sorted[i]]);
    fill(root, words[i], 1u << length, period, {length, sorted[i]});
  }
  for (unsigned filled = period; filled < (1u << kRootBits); filled *= 2) {
    std::memcpy(root + filled, root, filled * sizeof(PrefixEntry));
  }
  unsigned offset = 1u << kRootBits;
  for (unsigned group = first_long; group < used;) {
    unsigned last = group;
    while (last + 1 < used && (words[last + 1] & kRootMask) == (words[group] & kRootMask)) ++last;
    const unsigned sub_bits = lengths[sorted[last]] - kRootBits;
    root[words[group] & kRootMask] = {static_cast<std::uint16_t>(kRootBits + sub_bits),
                                      static_cast<std::uint16_t>(offset)};
    for (unsigned i = group; i <= last; ++i) {
      const unsigned length = lengths[sorted[i]] - kRootBits;
      fill(root + offset, words[i] >> kRootBits, 1u << length, 1u << sub_bits,
           {static_cast<std::uint16_t>(length), sorted[i]});
    }
    offset += 1u << sub_bits;
    group = last + 1;
  }
}

// A code of one symbol takes no bits at all.
void build_single_symbol_table(std::uint16_t symbol, PrefixTables& tables) {
  tables.resize(tables.size() + (1u << kRootBits), PrefixEntry{0, symbol});
}

bool read_simple_code(BitReader& reader, unsigned alphabet_size, PrefixTables& tables) {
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
  // The lengths go with the symbols in the order listed; the table wants them by symbol.
  std::array<unsigned, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.begin() + count,
            [&](unsigned a, unsigned b) { return symbols[a] < symbols[b]; });
  CodeLengths lengths;
  for (unsigned i = 0; i < count; ++i) lengths.add(symbols[order[i]], code_lengths[order[i]]);
  build_table(lengths, tables);
  return true;
}

unsigned read_code_length_length(BitReader& reader) {
  reader.ensure(4);
  const PrefixEntry entry = kCodeLengthLengthCode[reader.peek() & 15];
  reader.drop(entry.bits);
  return entry.value;
}

// Reads the lengths of the code that codes the symbols' code lengths.
bool read_code_length_code(BitReader& reader, unsigned skipped, PrefixTables& code_length_code) {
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
  CodeLengths code;
  for (unsigned symbol = 0; symbol < kCodeLengthCodes; ++symbol) {
    if (lengths[symbol] != 0) code.add(symbol, lengths[symbol]);
  }
  build_table(code, code_length_code);
  return true;
}

bool read_complex_code(BitReader& reader, unsigned skipped, unsigned alphabet_size,
                       PrefixTables& tables) {
  PrefixTables code_length_code;
  if (!read_code_length_code(reader, skipped, code_length_code)) return false;

  CodeLengths lengths;
  unsigned symbol = 0;
  unsigned previous_length = kDefaultPreviousLength;
  unsigned repeat = 0;
  unsigned repeat_code = 0;  // the repeat code that produced `repeat`, 0 when none did
  int space = kSymbolSpace;
  while (symbol < alphabet_size && space > 0) {
    if (reader.overrun()) return false;
    const unsigned code = read_symbol(code_length_code.data(), reader);
    if (code < kRepeatPrevious) {
      repeat_code = 0;
      if (code != 0) {
        lengths.add(symbol, code);
        previous_length = code;
        space -= kSymbolSpace >> code;
      }
      ++symbol;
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
    if (length != 0) {
      for (unsigned i = 0; i < added; ++i) lengths.add(symbol + i, length);
      space -= static_cast<int>(added) * (kSymbolSpace >> length);
    }
    symbol += added;
  }
  if (space != 0) return false;
  build_table(lengths, tables);
  return true;
}

}  // namespace

bool read_prefix_code(BitReader& reader, unsigned alphabet_size, PrefixTables& tables) {
  const unsigned kind = reader.read(2);
  if (kind == 1) return read_simple_code(reader, alphabet_size, tables);
  return read_complex_code(reader, kind, alphabet_size, tables);
}

bool PrefixCodeGroup::read(BitReader& reader, unsigned alphabet_size, unsigned count) {
  tables_.clear();
  tables_.reserve(std::size_t{count} << kRootBits);  // the root tables; sub-tables may add more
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
