// Reads a Brotli stream bit by bit, least significant bit of each byte first.
//
// The short functions that the decoding loops call for every symbol are always inlined, also in
// builds for size: a call would move the reader out of registers.
//
// Bits are kept in a 64-bit accumulator refilled eight bytes at a time. Past the end of the
// input the reader supplies zero bits, so that hot loops need no bounds check; `overrun()`
// tells afterwards whether any of those made-up bits were consumed.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brotli {

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian");

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Guarantees at least 56 bits in the accumulator.
  [[gnu::always_inline]] void refill() {
    if (next_ + 8 <= size_) {
      std::uint64_t word;
      std::memcpy(&word, data_ + next_, 8);
      bits_ |= word << available_;
      next_ += (63 - available_) >> 3;
      available_ |= 56;
    } else {
      *this = refilled_slowly(*this);
    }
  }

  // Refills only when fewer than `count` bits are at hand.
  [[gnu::always_inline]] void ensure(unsigned count) {
    if (available_ < count) refill();
  }

  // The next bits without consuming them; valid up to the count last ensured.
  [[gnu::always_inline]] std::uint64_t peek() const { return bits_; }

  [[gnu::always_inline]] void drop(unsigned count) {
    bits_ >>= count;
    available_ -= count;
  }

  // Reads up to 32 bits.
  [[gnu::always_inline]] std::uint32_t read(unsigned count) {
    ensure(count);
    return take(count);
  }

  // Reads up to 32 bits that an earlier ensure() made sure of.
  [[gnu::always_inline]] std::uint32_t take(unsigned count) {
    const auto value = static_cast<std::uint32_t>(bits_) & kLowBits[count];
    drop(count);
    return value;
  }

  // Skips to the next byte boundary; false when a skipped bit is not zero.
  bool skip_to_byte_boundary() {
    const unsigned padding = available_ & 7;
    return read(padding) == 0;
  }

  // Copies `count` whole bytes to `out`, or skips them when `out` is null. Call only on a byte
  // boundary. False when the input ends first.
  bool copy_bytes(std::uint8_t* out, std::size_t count) {
    for (; count > 0 && available_ >= 8; --count) {
      const auto byte = static_cast<std::uint8_t>(read(8));
      if (out != nullptr) *out++ = byte;
    }
    if (count == 0) return !overrun();
    // The accumulator is empty: continue straight from the input.
    const std::uint64_t position = consumed_bits() / 8;
    if (position > size_ || size_ - position < count) return false;
    if (out != nullptr) std::memcpy(out, data_ + position, count);
    next_ = static_cast<std::size_t>(position) + count;
    bits_ = 0;
    available_ = 0;
    return true;
  }

  // True when `count` whole bytes follow. Call only on a byte boundary.
  bool has_bytes(std::size_t count) const {
    const std::uint64_t position = consumed_bits() / 8;
    return position <= size_ && size_ - position >= count;
  }

  // True when more bits were consumed than the input holds.
  [[gnu::always_inline]] bool overrun() const {
    // Only padding bytes loaded past the end can have been consumed beyond it.
    return next_ > size_ && consumed_bits() > std::uint64_t{size_} * 8;
  }

  // True when every bit of the input was consumed.
  bool at_end() const { return consumed_bits() == std::uint64_t{size_} * 8; }

 private:
  // The masks of the lowest 0 to 32 bits: a load instead of a variable shift.
  static constexpr std::array<std::uint32_t, 33> kLowBits = [] {
    std::array<std::uint32_t, 33> masks{};
    for (unsigned count = 0; count <= 32; ++count) {
      masks[count] = static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1);
    }
    return masks;
  }();

  std::uint64_t consumed_bits() const { return std::uint64_t{next_} * 8 - available_; }

  // Near the end of the input. Takes and returns the reader by value so that the hot loops'
  // reader, a local, never has its address taken.
  [[gnu::noinline]] static BitReader refilled_slowly(BitReader reader) {
    while (reader.available_ <= 56) {
      const std::uint64_t byte = reader.next_ < reader.size_ ? reader.data_[reader.next_] : 0;
      reader.bits_ |= byte << reader.available_;
      reader.available_ += 8;
      ++reader.next_;
    }
    return reader;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;  // index of the next byte to load; past the end counts padding bytes
  std::uint64_t bits_ = 0;
  unsigned available_ = 0;
};

}  // namespace brotli
