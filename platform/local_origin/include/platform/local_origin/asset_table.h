// The asset table: embedded pages stored as Brotli streams, found by a hash-and-displace perfect
// hash, and the operations through which the shell serves them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class App;

struct ContentSecurityHash {
  enum class Kind { kScript, kStyle };
  Kind kind;
  std::string_view value;
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

template <class Value>
struct HashEntry {
  std::string_view key;
  Value value;
};

// A perfect-hash map over constant data. Every list refers to data compiled into the program.
template <class Value>
struct PerfectHashMap {
  std::span<const Displacement> displacements;
  std::span<const HashEntry<Value>> entries;
  std::uint64_t hash_key = 0;

  // The key's only candidate entry, if its key has the same bytes; no probing.
  const Value* find(std::string_view key) const;
};

using PageBytes = std::span<const std::uint8_t>;
using HashList = std::span<const ContentSecurityHash>;

// The asset record: refers to constant data and owns nothing.
struct AssetTable {
  PerfectHashMap<PageBytes> pages;
  HashList global_hashes;
  PerfectHashMap<HashList> page_hashes;
};

// A key's hash under a map's hash key (SipHash-1-3, 128-bit output): `g` picks the displacement
// pair, `f1` and `f2` place the key with it.
struct KeyHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};
KeyHash hash_table_key(std::string_view key, std::uint64_t hash_key);

// The entry that a key with hash `h` lands on under the pair `d`: (d2 + f1 * d1 + f2) mod 2^32,
// then mod `entry_count`.
inline std::size_t displaced_index(const KeyHash& h, Displacement d, std::size_t entry_count) {
  const std::uint32_t index = d.d2 + h.f1 * d.d1 + h.f2;
  return index % entry_count;
}

// The candidate index for `key` in a map of `entry_count` entries with the given displacement
// pairs and hash key. displacements must not be empty.
std::size_t perfect_hash_index(std::string_view key, std::span<const Displacement> displacements,
                               std::size_t entry_count, std::uint64_t hash_key);

template <class Value>
const Value* PerfectHashMap<Value>::find(std::string_view key) const {
  if (displacements.empty() || entries.empty()) return nullptr;
  const auto& entry = entries[perfect_hash_index(key, displacements, entries.size(), hash_key)];
  return entry.key == key ? &entry.value : nullptr;
}

// The operations of an asset table, in the order set_up, get_page, iterate_pages, page_hashes.
// The application context holds one owning pointer to an implementation.
class Assets {
 public:
  virtual ~Assets() = default;
  // Called once while the shell sets up, after the start-up windows exist.
  virtual void set_up(App& app) = 0;
  // The page's decoded bytes in a new buffer, or absent (unknown key, or a stream that does not
  // decode).
  virtual std::optional<std::vector<std::uint8_t>> get_page(std::string_view key) const = 0;
  // Every entry of the pages map in stored order, not decoded.
  virtual std::vector<std::pair<std::string_view, PageBytes>> iterate_pages() const = 0;
  // The global hashes, then the page's own hashes.
  virtual std::vector<ContentSecurityHash> page_hashes(std::string_view key) const = 0;
};

// The assets of an asset record: copies the record (not the data it refers to) to the heap.
std::unique_ptr<Assets> make_embedded_assets(const AssetTable& record);

// The table key for a path: rooted, split at '/' and '\', empty and "." segments dropped.
std::string asset_key(std::string_view path);

}  // namespace platform
