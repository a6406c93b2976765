#include "context_map.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "prefix_code.h"

namespace brotli {
namespace {

// Undoes the move-to-front coding of the map's values.
void inverse_move_to_front(std::vector<std::uint8_t>& map) {
  std::array<std::uint8_t, 256> order;
  std::iota(order.begin(), order.end(), std::uint8_t{0});
  for (std::uint8_t& value : map) {
    const std::uint8_t index = value;
    value = order[index];
    std::copy_backward(order.begin(), order.begin() + index, order.begin() + index + 1);
    order[0] = value;
  }
}

}  // namespace

bool read_context_map(BitReader& stream_reader, unsigned trees, std::size_t size,
                      std::vector<std::uint8_t>& map) {
  BitReader reader = stream_reader;  // a local copy stays in registers in the loop below
  const unsigned max_run_prefix = reader.read(1) ? reader.read(4) + 1 : 0;
  PrefixTables code;
  if (!read_prefix_code(reader, trees + max_run_prefix, code)) return false;
  map.assign(size, 0);
  for (std::size_t i = 0; i < size;) {
    if (reader.overrun()) return false;
    const unsigned symbol = read_symbol(code.data(), reader);
    if (symbol == 0) {
      ++i;
    } else if (symbol <= max_run_prefix) {
      // A run of zeros; the map already holds them.
      const std::size_t run = (std::size_t{1} << symbol) + reader.read(symbol);
      if (run > size - i) return false;
      i += run;
    } else {
      map[i++] = static_cast<std::uint8_t>(symbol - max_run_prefix);
    }
  }
  if (reader.read(1)) inverse_move_to_front(map);
  stream_reader = reader;
  return !reader.overrun();
}

}  // namespace brotli
