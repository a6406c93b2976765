// The decoded bytes. Capacity is reserved when a meta-block declares its length (at most twice
// what the stream has declared so far, so that growth stays linear; exactly that for the last
// meta-block), but bytes are made writable, and so touched, only as decoding proceeds: a stream
// that declares much and holds little costs little.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brotli {

class OutputBuffer {
 public:
  // Reserves room for `end` bytes (the declared end of a meta-block, plus slack).
  void reserve(std::size_t end, bool last) {
    if (end > bytes_.capacity()) bytes_.reserve(last ? end : std::max(end, 2 * bytes_.capacity()));
  }

  // Makes the first `needed` bytes writable, growing by doubling up to `limit` (at least
  // `needed`: the declared end plus slack). Returns the buffer, which may have moved.
  std::uint8_t* make_room(std::size_t needed, std::size_t limit) {
    if (needed > bytes_.size()) {
      const std::size_t size = std::min(std::max({needed, 2 * bytes_.size(), kMinStep}), limit);
      if (size > bytes_.capacity()) bytes_.reserve(std::max(size, 2 * bytes_.capacity()));
      bytes_.resize(size);
    }
    return bytes_.data();
  }

  // How many bytes are writable.
  std::size_t room() const { return bytes_.size(); }

  // The first `length` bytes, as the result.
  std::vector<std::uint8_t> take(std::size_t length) {
    bytes_.resize(length);
    return std::move(bytes_);
  }

 private:
  static constexpr std::size_t kMinStep = 4096;

  std::vector<std::uint8_t> bytes_;
};

}  // namespace brotli
