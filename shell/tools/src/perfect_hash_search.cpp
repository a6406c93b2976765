/*
 * Searches for a hash-and-displace perfect hash. Keys are hashed under a hash key and split by
 * their g value into groups of about four. Each group gets the first displacement pair that sends
 * all its keys to free entries. Hash keys come in a fixed sequence drawn from the seed, and the
 * first of up to 64 that succeeds wins. The layout's order records the entry each key takes, with
 * kFree marking entries not yet taken.
 */
#include "perfect_hash_search.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string_view>

namespace lumeta::tools {
namespace {

constexpr std::size_t kKeysPerPair = 4;
constexpr int kHashKeyAttempts = 64;
// Cannot be a key index, since key indices stay below the key count.
constexpr std::size_t kFree = static_cast<std::size_t>(-1);

std::uint64_t split_mix(std::uint64_t& state) {
  // The state advances by a fixed step on each call, so a given seed yields the same run of hash
  // keys every time.
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

bool same_placement(const platform::KeyHash& a, const platform::KeyHash& b) {
  return a.f1 == b.f1 && a.f2 == b.f2;
}

// Places the keys of one group: the first pair (d1, d2), d1 and d2 below the entry count, under
// which they land on distinct free entries. Marks those entries in `owner`.
std::optional<platform::Displacement> place_group(const std::vector<std::size_t>& group,
                                                  const std::vector<platform::KeyHash>& hashes,
                                                  std::vector<std::size_t>& owner) {
  const std::size_t n = owner.size();
  std::vector<std::size_t> slots(group.size());
  // d1 varies fastest, so the pair taken has the smallest d2 and then the smallest d1; at most n*n
  // pairs are tried.
  for (std::uint32_t d2 = 0; d2 < n; ++d2) {
    for (std::uint32_t d1 = 0; d1 < n; ++d1) {
      bool fits = true;
      for (std::size_t i = 0; i < group.size() && fits; ++i) {
        slots[i] = platform::displaced_index(hashes[group[i]], {d1, d2}, n);
        fits = owner[slots[i]] == kFree &&
               std::find(slots.begin(), slots.begin() + i, slots[i]) == slots.begin() + i;
      }
      if (!fits) continue;
      for (std::size_t i = 0; i < group.size(); ++i) owner[slots[i]] = group[i];
      return platform::Displacement{d1, d2};
    }
  }
  return std::nullopt;
}

std::optional<PerfectHashLayout> try_hash_key(std::span<const std::string> keys,
                                              std::uint64_t hash_key) {
  // Rounds up: 1 to 4 keys give one pair, and 5 keys give two.
  const std::size_t pair_count = (keys.size() + kKeysPerPair - 1) / kKeysPerPair;
  std::vector<platform::KeyHash> hashes;
  std::vector<std::vector<std::size_t>> groups(pair_count);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    hashes.push_back(platform::hash_table_key(keys[k], hash_key));
    auto& group = groups[hashes.back().g % pair_count];
    for (std::size_t other : group) {
      // No pair separates two keys that hash alike.
      if (same_placement(hashes[other], hashes.back())) return std::nullopt;
    }
    group.push_back(k);
  }

  // Largest groups first, while most entries are still free.
  std::vector<std::size_t> by_size(pair_count);
  std::iota(by_size.begin(), by_size.end(), 0);
  // The sort is stable, so groups of equal size keep their index order and the layout stays
  // deterministic.
  std::stable_sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) {
    return groups[a].size() > groups[b].size();
  });
  PerfectHashLayout layout{hash_key, std::vector<platform::Displacement>(pair_count),
                           std::vector<std::size_t>(keys.size(), kFree)};
  for (std::size_t group : by_size) {
    // Groups are sorted by size, so every group after an empty one is empty too; their pairs stay
    // default.
    if (groups[group].empty()) break;
    const auto pair = place_group(groups[group], hashes, layout.order);
    if (!pair) return std::nullopt;
    layout.displacements[group] = *pair;
  }
  return layout;
}

}  // namespace

std::optional<PerfectHashLayout> find_perfect_hash(std::span<const std::string> keys,
                                                   std::uint64_t seed) {
  const std::set<std::string_view> distinct(keys.begin(), keys.end());
  if (distinct.size() != keys.size()) return std::nullopt;
  // Even with no keys, one hash key is drawn, so the layout still has one.
  if (keys.empty()) return PerfectHashLayout{split_mix(seed), {}, {}};
  for (int attempt = 0; attempt < kHashKeyAttempts; ++attempt) {
    if (auto layout = try_hash_key(keys, split_mix(seed))) return layout;
  }
  return std::nullopt;
}

}  // namespace lumeta::tools
