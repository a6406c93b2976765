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

// The code lengths of a code: the symbols that have one, each with its length, and how many
// symbols have each length.
struct CodeLengths {
  void add(unsigned symbol, unsigned length) {
    used[used_count++] = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(symbol)};
    ++count[length];
  }

  std::array<PrefixEntry, kMaxAlphabetSize> used;  // ascending by symbol; bits: the length
  unsigned used_count = 0;
  std::array<std::uint16_t, kMaxCodeLength + 1> count{};
};

// Doubles the filled part of a table, `size` entries, until it is `target` entries long. Copies of
// a fixed size for small parts, so that those take no call.
void repeat_table(PrefixEntry* table, unsigned size, unsigned target) {
  for (; size < target; size *= 2) {
    switch (size) {
      case 2:
        std::memcpy(table + 2, table, 2 * sizeof(PrefixEntry));
        break;
      case 4:
        std::memcpy(table + 4, table, 4 * sizeof(PrefixEntry));
        break;
      case 8:
        std::memcpy(table + 8, table, 8 * sizeof(PrefixEntry));
        break;
      case 16:
        std::memcpy(table + 16, table, 16 * sizeof(PrefixEntry));
        break;
      default:
        std::memcpy(table + size, table, size * sizeof(PrefixEntry));
    }
  }
}

// The used symbols in canonical order: by length, then value. In that order the code words
// increase, each length's first word being the word after the previous length's last, shifted.
struct CanonicalOrder {
  explicit CanonicalOrder(const CodeLengths& code) {
    start[1] = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      start[length + 1] = static_cast<std::uint16_t>(start[length] + code.count[length]);
      if (code.count[length] != 0) {
        if (min_length == 0) min_length = length;
        max_length = length;
      }
    }
    std::array<std::uint16_t, kMaxCodeLength + 2> next = start;
    for (unsigned i = 0; i < code.used_count; ++i) sorted[next[code.used[i].bits]++] = code.used[i];
  }

  std::array<PrefixEntry, kMaxAlphabetSize> sorted;     // bits: the length
  std::array<std::uint16_t, kMaxCodeLength + 2> start;  // where each length begins in `sorted`
  unsigned min_length = 0;
  unsigned max_length = 0;
};

// Fills a root table of 2^root_bits entries with the words up to root_bits long.
//
// The table is kept only as long as the current length while that length's words go in, so each
// word takes one store; it is doubled (copied onto its own end) as the length grows, which
// repeats each shorter word into every entry that starts with it.
void fill_root(const CanonicalOrder& code, unsigned root_bits, PrefixEntry* root) {
  const unsigned top = std::min(code.max_length, root_bits);
  unsigned size = 1u << std::min(code.min_length, root_bits);
  unsigned word = 0;  // the canonical code word, first bit highest
  unsigned i = 0;
  for (unsigned length = code.min_length; length <= top; ++length) {
    repeat_table(root, size, 1u << length);
    size = std::max(size, 1u << length);
    for (const unsigned end = code.start[length + 1]; i < end; ++i) {
      root[reverse_bits(word++, length)] = code.sorted[i];
    }
    word <<= 1;
  }
  repeat_table(root, size, 1u << root_bits);
}

// Appends the decoding tables of a complete canonical code given by its code lengths.
//
// Words longer than kRootBits continue in sub-tables. Those that share their first kRootBits bits
// come one after another in canonical order; each such group gets a sub-table as large as its
// last (longest) word needs.
void build_table(const CodeLengths& lengths, PrefixTables& tables) {
  const CanonicalOrder code(lengths);
  const std::size_t base = tables.size();
  tables.resize(base + (1u << kRootBits));
  fill_root(code, kRootBits, tables.data() + base);
  if (code.max_length <= kRootBits) return;

  // The long words, in the stream's bit order.
  std::array<std::uint16_t, kMaxAlphabetSize> words;
  unsigned word = 0;
  for (unsigned length = code.min_length; length <= code.max_length; ++length) {
    const unsigned first = code.start[length];
    const unsigned end = code.start[length + 1];
    if (length <= kRootBits) {
      word += end - first;
    } else {
      for (unsigned i = first; i < end; ++i) {
        words[i] = static_cast<std::uint16_t>(reverse_bits(word++, length));
      }
    }
    word <<= 1;
  }

  // Sub-tables, sized first so that the table storage grows once.
  const unsigned first_long = code.start[kRootBits + 1];
  const unsigned used = code.start[code.max_length + 1];
  constexpr unsigned kRootMask = (1u << kRootBits) - 1;
  std::size_t size = 1u << kRootBits;
  for (unsigned i = first_long; i < used; ++i) {
    if (i + 1 == used || (words[i + 1] & kRootMask) != (words[i] & kRootMask)) {
      size += std::size_t{1} << (code.sorted[i].bits - kRootBits);
    }
  }
  tables.resize(base + size);
  PrefixEntry* root = tables.data() + base;
  unsigned offset = 1u << kRootBits;
  for (unsigned group = first_long; group < used;) {
    unsigned last = group;
    while (last + 1 < used && (words[last + 1] & kRootMask) == (words[group] & kRootMask)) ++last;
    const unsigned sub_bits = code.sorted[last].bits - kRootBits;
    root[words[group] & kRootMask] = {static_cast<std::uint16_t>(kRootBits + sub_bits),
                                      static_cast<std::uint16_t>(offset)};
    for (unsigned i = group; i <= last; ++i) {
      const unsigned length = code.sorted[i].bits - kRootBits;
      fill(root + offset, words[i] >> kRootBits, 1u << length, 1u << sub_bits,
           {static_cast<std::uint16_t>(length), code.sorted[i].value});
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
  // The lengths go with the symbols in the order listed (never decreasing); canonical order
  // sorts the symbols of one length by value.
  std::array<PrefixEntry, 4> code;
  for (unsigned i = 0; i < count; ++i) {
    PrefixEntry entry{code_lengths[i], symbols[i]};
    unsigned j = i;
    for (; j > 0 && code[j - 1].bits == entry.bits && code[j - 1].value > entry.value; --j) {
      code[j] = code[j - 1];
    }
    code[j] = entry;
  }
  // The table repeats with the period of the longest word; each word fills its entries in one
  // period, then the period is copied.
  const std::size_t base = tables.size();
  tables.resize(base + (1u << kRootBits));
  PrefixEntry* root = tables.data() + base;
  const unsigned period = 1u << code[count - 1].bits;
  unsigned word = 0;
  unsigned previous_length = code[0].bits;
  for (unsigned i = 0; i < count; ++i) {
    word <<= code[i].bits - previous_length;
    previous_length = code[i].bits;
    fill(root, reverse_bits(word++, code[i].bits), 1u << code[i].bits, period, code[i]);
  }
  repeat_table(root, period, 1u << kRootBits);
  return true;
}

unsigned read_code_length_length(BitReader& reader) {
  reader.ensure(4);
  const PrefixEntry entry = kCodeLengthLengthCode[reader.peek() & 15];
  reader.drop(entry.bits);
  return entry.value;
}

// The code that codes the symbols' code lengths: its words are at most 5 bits long, so one table
// of 32 entries decodes it.
constexpr unsigned kCodeLengthCodeBits = 5;
using CodeLengthCode = std::array<PrefixEntry, 1u << kCodeLengthCodeBits>;

// Reads the lengths of the code that codes the symbols' code lengths and builds its table.
bool read_code_length_code(BitReader& reader, unsigned skipped, CodeLengthCode& table) {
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
    table.fill(PrefixEntry{0, last_nonzero});
    return true;
  }
  if (space != 0) return false;
  CodeLengths code;
  for (unsigned symbol = 0; symbol < kCodeLengthCodes; ++symbol) {
    if (lengths[symbol] != 0) code.add(symbol, lengths[symbol]);
  }
  fill_root(CanonicalOrder(code), kCodeLengthCodeBits, table.data());
  return true;
}

bool read_complex_code(BitReader& stream_reader, unsigned skipped, unsigned alphabet_size,
                       PrefixTables& tables) {
  BitReader reader = stream_reader;  // a local copy stays in registers in the loop below
  CodeLengthCode code_length_code;
  if (!read_code_length_code(reader, skipped, code_length_code)) return false;

  // Each step takes at least one symbol, so the loop ends however the input runs out; bits read
  // past its end show as an overrun afterwards.
  CodeLengths lengths;
  PrefixEntry* used = lengths.used.data();  // the next entry; counted in lengths at the end
  unsigned symbol = 0;
  unsigned previous_length = kDefaultPreviousLength;
  unsigned repeat = 0;
  unsigned repeat_code = 0;  // the repeat code that produced `repeat`, 0 when none did
  int space = kSymbolSpace;
  while (symbol < alphabet_size && space > 0) {
    reader.ensure(kCodeLengthCodeBits);
    const PrefixEntry entry = code_length_code[reader.peek() & ((1u << kCodeLengthCodeBits) - 1)];
    reader.drop(entry.bits);
    const unsigned code = entry.value;
    if (code < kRepeatPrevious) {
      repeat_code = 0;
      if (code != 0) {
        *used++ = {static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(symbol)};
        ++lengths.count[code];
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
      for (unsigned i = 0; i < added; ++i) {
        *used++ = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(symbol + i)};
      }
      lengths.count[length] += static_cast<std::uint16_t>(added);
      space -= static_cast<int>(added) * (kSymbolSpace >> length);
    }
    symbol += added;
  }
  stream_reader = reader;
  if (space != 0 || reader.overrun()) return false;
  lengths.used_count = static_cast<unsigned>(used - lengths.used.data());
  build_table(lengths, tables);
  return true;
}

}  // namespace

bool read_prefix_code(BitReader& reader, unsigned alphabet_size, PrefixTables& tables) {
  const unsigned kind = reader.read(2);
  if (kind == 1) return read_simple_code(reader, alphabet_size, tables);
  return read_complex_code(reader, kind, alphabet_size, tables);
}

bool PrefixCodeGroup::read(BitReader& reader, unsigned alphabet_size, unsigned count,
                           PrefixTables& tables) {
  count_ = count;
  for (unsigned i = 0; i < count; ++i) {
    offsets_[i] = tables.size();
    if (!read_prefix_code(reader, alphabet_size, tables) || reader.overrun()) return false;
  }
  return true;
}

void PrefixCodeGroup::locate(const PrefixTables& tables) {
  for (unsigned i = 0; i < count_; ++i) codes_[i] = tables.data() + offsets_[i];
}

}  // namespace brotli
