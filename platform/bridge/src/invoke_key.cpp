/*
 * Encodes the key's bytes as hex text and compares a sent text against it; both generate functions
 * build their key through from_bytes.
 */
#include "platform/bridge/invoke_key.h"

namespace platform {

InvokeKey InvokeKey::from_bytes(const std::array<std::uint8_t, kBytes>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * kBytes);
  for (std::uint8_t byte : bytes) {
    // The high nibble comes first, so 0x3A becomes "3a".
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return InvokeKey(std::move(text));
}

bool InvokeKey::matches(std::string_view sent) const {
  if (sent.size() != text_.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // XOR differences are ORed together, so the loop always visits every character instead of
    // stopping at the first mismatch.
    difference |= static_cast<unsigned char>(sent[i]) ^ static_cast<unsigned char>(text_[i]);
  }
  return difference == 0;
}

}  // namespace platform
