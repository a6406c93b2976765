// Writes Brotli streams bit by bit, for tests that need streams no encoder would make.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace brotli_test {

class BitWriter {
 public:
  // `count` bits of `value`, least significant first (the order of fields and extra bits).
  BitWriter& bits(std::uint64_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }

  // A prefix code word of `length` bits, most significant first.
  BitWriter& code(std::uint32_t word, unsigned length) {
    for (unsigned i = length; i-- > 0;) put((word >> i) & 1);
    return *this;
  }

  // Zero bits up to the next byte boundary.
  BitWriter& align() {
    while (used_ != 0) put(0);
    return *this;
  }

  BitWriter& bytes(std::span<const std::uint8_t> data) {
    align();
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }

  // A simple prefix code: 1 to 4 symbols of an alphabet of `alphabet_size`.
  BitWriter& simple_code(unsigned alphabet_size, std::initializer_list<unsigned> symbols) {
    bits(1, 2).bits(symbols.size() - 1, 2);
    for (const unsigned symbol : symbols) bits(symbol, std::bit_width(alphabet_size - 1));
    return *this;
  }

  // A meta-block length field (the length less one in 4 to 6 nibbles).
  BitWriter& meta_block_length(std::uint32_t length) {
    unsigned nibbles = 4;
    while (nibbles < 6 && (length - 1) >> (4 * nibbles) != 0) ++nibbles;
    return bits(nibbles - 4, 2).bits(length - 1, 4 * nibbles);
  }

  // The final empty meta-block and padding.
  std::vector<std::uint8_t> finish() {
    bits(1, 1).bits(1, 1).align();
    return bytes_;
  }

  // The bytes so far, padded.
  std::vector<std::uint8_t> take() {
    align();
    return bytes_;
  }

 private:
  void put(std::uint64_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) & 7;
  }

  std::vector<std::uint8_t> bytes_;
  unsigned used_ = 0;
};

}  // namespace brotli_test
