// Decodes the input with our decoder and with libbrotli's. When libbrotli decodes it, ours must
// give the same bytes; when libbrotli refuses it, ours must refuse it too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lumeta_brotli/decode.h"
#include "reference.h"

namespace {

// Streams that expand beyond this are skipped: a few bytes can declare gigabytes.
constexpr std::size_t kOutputLimit = std::size_t{1} << 20;

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "fuzz_brotli: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  bool too_large = false;
  const auto reference = brotli_test::reference_decode(stream, kOutputLimit, too_large);
  if (too_large) return 0;
  const auto ours = brotli::decode(stream);
  if (reference && !ours) finding("libbrotli decodes a stream that ours refuses");
  if (!reference && ours) finding("ours decodes a stream that libbrotli refuses");
  if (ours && *ours != *reference) finding("the decoded bytes differ from libbrotli's");
  return 0;
}
