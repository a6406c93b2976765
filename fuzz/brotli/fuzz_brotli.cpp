// Decodes the input with our decoder and with libbrotli's. When libbrotli decodes it, ours must
// give the same bytes; when libbrotli refuses it, ours must refuse it too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "bit_writer.h"
#include "lumeta_brotli/decode.h"
#include "reference.h"

namespace {

// Streams that expand beyond this are skipped: a few bytes can declare gigabytes. A little over
// 1 MiB, so that the shortest meta-blocks with lengths in six nibbles are compared whole; longer
// ones cost too much time per run.
constexpr std::size_t kOutputLimit = (std::size_t{1} << 20) + (std::size_t{1} << 16);

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "fuzz_brotli: %s\n", what);
  std::abort();
}

// Bits of a stream, least significant first, as Brotli reads them: past the end they read 0.
class BitSource {
 public:
  explicit BitSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t read(unsigned count) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++position_) {
      if (position_ / 8 < bytes_.size())
        value |= ((bytes_[position_ / 8] >> position_ % 8) & 1u) << i;
    }
    return value;
  }
  void align() { position_ = (position_ + 7) / 8 * 8; }
  bool overrun() const { return position_ > 8 * bytes_.size(); }
  bool at_end() const { return position_ >= 8 * bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The stream with its first meta-block's length written in one nibble (or, for metadata, one
// byte) more than it needs, a zero at the top: the same value in a form that the format forbids.
// Empty when that length has no longer form, or the stream ends before it.
std::vector<std::uint8_t> with_longer_first_length(std::span<const std::uint8_t> stream) {
  BitSource in(stream);
  brotli_test::BitWriter out;
  const auto copy = [&](unsigned count) {
    const std::uint32_t value = in.read(count);
    out.bits(value, count);
    return value;
  };
  if (copy(1) != 0 && copy(3) == 0) copy(3);  // the window size
  const bool last = copy(1) != 0;
  if (last && copy(1) != 0) return {};  // an empty last meta-block
  const std::uint32_t nibbles = in.read(2);
  bool byte_aligned = false;  // whether bytes as they stand follow the header
  if (nibbles == 3) {         // metadata: a reserved bit, the count of length bytes, the length
    out.bits(3, 2);
    copy(1);
    const std::uint32_t length_bytes = in.read(2);
    if (length_bytes == 0 || length_bytes == 3) return {};
    out.bits(length_bytes + 1, 2);
    copy(8 * length_bytes);
    out.bits(0, 8);
    byte_aligned = true;
  } else {
    if (nibbles == 2) return {};  // six nibbles already
    out.bits(nibbles + 1, 2);
    copy(4 * (nibbles + 4));
    out.bits(0, 4);
    byte_aligned = !last && copy(1) != 0;  // uncompressed
  }
  if (in.overrun()) return {};
  if (byte_aligned) {
    in.align();
    out.align();
  }
  while (!in.at_end()) copy(1);
  std::vector<std::uint8_t> longer = out.take();
  // What moved past the last byte is padding when it is all zero.
  if (!byte_aligned && longer.back() == 0) longer.pop_back();
  return longer;
}

// Writes a field of one to four bits somewhere in the first eight bytes, where the stream header
// and the first meta-block's header lie: byte-wise mutations seldom change such a field alone.
void write_header_field(std::span<std::uint8_t> data, std::minstd_rand& random) {
  const std::size_t bits = 8 * std::min<std::size_t>(data.size(), 8);
  const std::size_t first = random() % bits;
  const std::size_t end = std::min<std::size_t>(bits, first + 1 + random() % 4);
  const auto value = static_cast<std::uint32_t>(random());
  for (std::size_t bit = first; bit < end; ++bit) {
    const auto mask = static_cast<std::uint8_t>(1u << bit % 8);
    data[bit / 8] = static_cast<std::uint8_t>(
        ((value >> (bit - first)) & 1) != 0 ? data[bit / 8] | mask : data[bit / 8] & ~mask);
  }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

// A quarter of the mutations lengthen the first meta-block's length field, a quarter write a
// field of its header; the rest are libFuzzer's own.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned seed) {
  std::minstd_rand random(seed);
  switch (size == 0 ? 2 : random() % 4) {
    case 0: {
      const auto longer = with_longer_first_length({data, size});
      if (longer.empty() || longer.size() > max_size) break;
      std::copy(longer.begin(), longer.end(), data);
      return longer.size();
    }
    case 1:
      write_header_field({data, size}, random);
      return size;
    default:
      break;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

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
