// Small asset tables for tests: pages stored as Brotli streams of uncompressed meta-blocks, laid
// out by the generator's perfect-hash search.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "perfect_hash_search.h"
#include "platform/local_origin/asset_table.h"

namespace fixture {

inline std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A valid Brotli stream holding `data` in one uncompressed meta-block (at most 64 KiB), then an
// empty last meta-block.
inline std::vector<std::uint8_t> stored_stream(std::string_view data) {
  if (data.empty()) return {0x06};  // window bits 0, last and empty
  // Window bits 0, not last, four length nibbles (MLEN - 1), uncompressed; padded to 24 bits.
  const std::uint32_t header = ((static_cast<std::uint32_t>(data.size()) - 1) << 4) | (1u << 20);
  std::vector<std::uint8_t> stream{static_cast<std::uint8_t>(header),
                                   static_cast<std::uint8_t>(header >> 8),
                                   static_cast<std::uint8_t>(header >> 16)};
  stream.insert(stream.end(), data.begin(), data.end());
  stream.push_back(0x03);  // last and empty
  return stream;
}

// An asset table over pages given as (key, stored stream), plus optional content-security hashes.
class Table {
 public:
  using Page = std::pair<std::string, std::vector<std::uint8_t>>;

  explicit Table(std::vector<Page> pages, std::vector<platform::ContentSecurityHash> global = {},
                 std::vector<platform::ContentSecurityHash> index_hashes = {})
      : pages_(std::move(pages)),
        global_(std::move(global)),
        index_hashes_(std::move(index_hashes)) {
    std::vector<std::string> keys;
    for (const auto& page : pages_) keys.push_back(page.first);
    auto layout = lumeta::tools::find_perfect_hash(keys, 1);
    if (!layout) throw std::logic_error("fixture keys are not distinct");
    layout_ = std::move(*layout);
    for (std::size_t i : layout_.order) entries_.push_back({pages_[i].first, pages_[i].second});
    if (!index_hashes_.empty()) hash_entries_.push_back({"/index.html", index_hashes_});
  }

  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  platform::AssetTable record() const {
    return {{layout_.displacements, entries_, layout_.hash_key},
            global_,
            {hash_entries_.empty() ? std::span<const platform::Displacement>() : kOnePair,
             hash_entries_, layout_.hash_key}};
  }

 private:
  static constexpr platform::Displacement kOnePair[] = {{0, 0}};

  std::vector<Page> pages_;
  std::vector<platform::ContentSecurityHash> global_;
  std::vector<platform::ContentSecurityHash> index_hashes_;
  lumeta::tools::PerfectHashLayout layout_;
  std::vector<platform::HashEntry<platform::PageBytes>> entries_;
  std::vector<platform::HashEntry<platform::HashList>> hash_entries_;
};

}  // namespace fixture
