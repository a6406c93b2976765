// The run's invoke key, which every call of a page must carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The shell's key for one run: 128 bits from the operating system's random source. A call that
// carries another key is dropped.
class InvokeKey {
 public:
  static constexpr std::size_t kBytes = 16;

  // Draws a fresh key (Linux getrandom, Windows BCryptGenRandom). A random source that fails is
  // a fatal failure.
  static InvokeKey generate();
  // A key with the given bytes (tests and fuzzing).
  static InvokeKey from_bytes(const std::array<std::uint8_t, kBytes>& bytes);

  // The key as the script sends it: 32 lower-case hexadecimal digits.
  const std::string& text() const { return text_; }
  // Whether `sent` is this key's text; takes the same time wherever the texts differ.
  bool matches(std::string_view sent) const;

 private:
  explicit InvokeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace platform
