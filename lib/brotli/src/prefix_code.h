// Prefix codes: reading their description from the stream and decoding symbols with them.
//
// A code is decoded through a two-level table: the first 8 bits of the stream index the root
// table; codes longer than that continue in a sub-table that the root entry points to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bit_reader.h"

namespace brotli {

inline constexpr unsigned kRootBits = 8;
inline constexpr unsigned kMaxCodeLength = 15;

struct PrefixEntry {
  std::uint16_t bits;   // code length; in a root entry above kRootBits, marks a sub-table
  std::uint16_t value;  // the symbol, or the sub-table's offset from the root table
};

// Storage of decoding tables. Growing it leaves the new entries unset: the builders write every
// entry of a table (the codes are complete), so zero-filling them first would be wasted work.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using PrefixTables = std::vector<PrefixEntry, UnsetAllocator<PrefixEntry>>;

// Decodes one symbol from bits that an earlier ensure() made sure of (kMaxCodeLength of them).
[[gnu::always_inline]] inline std::uint32_t decode_symbol(const PrefixEntry* table,
                                                          BitReader& reader) {
  const auto bits = static_cast<std::uint32_t>(reader.peek());
  PrefixEntry entry = table[bits & ((1u << kRootBits) - 1)];
  if (entry.bits > kRootBits) {
    const unsigned sub_bits = entry.bits - kRootBits;
    reader.drop(kRootBits);
    entry = table[entry.value + ((bits >> kRootBits) & ((1u << sub_bits) - 1))];
  }
  reader.drop(entry.bits);
  return entry.value;
}

// Decodes one symbol.
[[gnu::always_inline]] inline std::uint32_t read_symbol(const PrefixEntry* table,
                                                        BitReader& reader) {
  reader.ensure(kMaxCodeLength);
  return decode_symbol(table, reader);
}

// Several codes over one alphabet, as a meta-block declares them (one per tree or block type).
// Their tables live in storage shared with other groups.
class PrefixCodeGroup {
 public:
  // Reads `count` code descriptions (at most 256), appending their tables to `tables`. False
  // when one is malformed.
  bool read(BitReader& reader, unsigned alphabet_size, unsigned count, PrefixTables& tables);

  // Points the codes into `tables`, once no table is added to it any more.
  void locate(const PrefixTables& tables);

  const PrefixEntry* code(unsigned index) const { return codes_[index]; }
  const PrefixEntry* const* codes() const { return codes_.data(); }

 private:
  unsigned count_ = 0;
  std::array<std::size_t, 256> offsets_;  // in the storage, until located
  std::array<const PrefixEntry*, 256> codes_;
};

// Reads one code description and appends its table to `tables`. False when malformed.
bool read_prefix_code(BitReader& reader, unsigned alphabet_size, PrefixTables& tables);

}  // namespace brotli
