// Build-time search for a hash-and-displace perfect hash over a set of keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/local_origin/asset_table.h"

namespace lumeta::tools {

struct PerfectHashLayout {
  std::uint64_t hash_key = 0;
  std::vector<platform::Displacement> displacements;
  // order[i] is the index (into the searched keys) of the key stored as entry i.
  std::vector<std::size_t> order;
};

// A hash key and displacement pairs under which every key lands on an entry of its own, the
// entries being as many as the keys. Deterministic for a given `seed`. Absent only when the keys
// are not distinct (or, in theory, when every hash key tried fails). No keys give no pairs.
std::optional<PerfectHashLayout> find_perfect_hash(std::span<const std::string> keys,
                                                   std::uint64_t seed);

}  // namespace lumeta::tools
