/*
 * Decodes a complete stream in one call, returning the bytes only when decoding succeeds.
 */
#include "lumeta_brotli/decode.h"

#include "decoder.h"

namespace brotli {

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream) {
  Decoder decoder(stream);
  // A failed run yields no partial output.
  if (!decoder.run()) return std::nullopt;
  return decoder.take_output();
}

}  // namespace brotli
