// The perfect-hash lookup's hashing. Depends on nothing but SipHash, so that the build-time
// table generator shares it.
#include "platform/local_origin/asset_table.h"
#include "siphash/siphash.h"

namespace platform {

KeyHash hash_table_key(std::string_view key, std::uint64_t hash_key) {
  siphash::Key sip_key{};
  for (int i = 0; i < 8; ++i) sip_key[8 + i] = static_cast<std::uint8_t>(hash_key >> (8 * i));
  const auto hash =
      siphash::hash128(sip_key, {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()},
                       siphash::kSipHash13);
  return {static_cast<std::uint32_t>(hash.first >> 32), static_cast<std::uint32_t>(hash.first),
          static_cast<std::uint32_t>(hash.second)};
}

std::size_t perfect_hash_index(std::string_view key, std::span<const Displacement> displacements,
                               std::size_t entry_count, std::uint64_t hash_key) {
  const KeyHash h = hash_table_key(key, hash_key);
  return displaced_index(h, displacements[h.g % displacements.size()], entry_count);
}

}  // namespace platform
