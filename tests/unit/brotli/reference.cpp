/*
 * Wraps libbrotli as the reference that the decoder tests compare against. reference_encode
 * compresses the whole input in one finishing call into a buffer sized from the library's bound,
 * and throws if the encoder fails or does not finish. reference_decode gives the decoder the whole
 * stream at once and collects output in 64 KiB chunks, refusing a stream that errors, needs more
 * input, leaves bytes after its end or grows past a limit; the one-argument form sets no limit.
 * reference_decode_sized uses the one-shot decoder with the output size known in advance.
 */
#include "reference.h"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace brotli_test {

std::vector<std::uint8_t> reference_encode(std::span<const std::uint8_t> input, int quality,
                                           int window_bits, BrotliEncoderMode mode,
                                           bool large_window) {
  // The destroy function is paired with the instance, so the encoder is released when the throw
  // below leaves early.
  std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> encoder(
      BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY,
                            static_cast<std::uint32_t>(quality));
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN,
                            static_cast<std::uint32_t>(window_bits));
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_MODE, mode);
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LARGE_WINDOW, large_window ? 1 : 0);
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT,
                            static_cast<std::uint32_t>(input.size()));
  // The library's worst-case bound plus 1024 spare bytes, so a single call can hold the whole
  // stream.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(input.size()) + 1024);
  std::size_t available_in = input.size();
  const std::uint8_t* next_in = input.data();
  std::size_t available_out = out.size();
  std::uint8_t* next_out = out.data();
  // Success needs both a true return and a finished encoder; either failure throws instead of
  // returning a partial stream.
  if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                   &available_out, &next_out, nullptr) ||
      !BrotliEncoderIsFinished(encoder.get())) {
    throw std::runtime_error("libbrotli failed to encode");
  }
  // available_out is the unused space left, so subtracting it keeps only the bytes written: a
  // 2000-byte buffer with 1500 left keeps 500.
  out.resize(out.size() - available_out);
  return out;
}

std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stream) {
  bool too_large = false;
  // With SIZE_MAX as the limit, out.size() can never exceed it, so too_large stays false and is
  // discarded.
  return reference_decode(stream, SIZE_MAX, too_large);
}

std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stream,
                                                          std::size_t limit, bool& too_large) {
  // Cleared first, so a refusal for any other reason leaves it false.
  too_large = false;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  std::vector<std::uint8_t> out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    std::uint8_t chunk[65536];
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appends what this round wrote, from chunk up to next_out, before the result is judged, so
    // the limit sees all of the output.
    out.insert(out.end(), chunk, next_out);
    if (out.size() > limit) {
      too_large = true;
      return std::nullopt;
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // A stream that ends before all its bytes are read has trailing bytes, and is refused.
      if (available_in != 0) return std::nullopt;
      return out;
    }
    // All input was given up front, so needing more input means the stream is truncated; this and
    // an error are both refusals.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> reference_decode_sized(
    std::span<const std::uint8_t> stream, std::size_t decoded_size) {
  std::vector<std::uint8_t> out(decoded_size);
  std::size_t size = out.size();
  // Anything but success, or fewer bytes than decoded_size, is refused, so only an exact size is
  // returned.
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != decoded_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace brotli_test
