#include "decoder.h"

#include "commands.h"

namespace brotli {
namespace {

constexpr unsigned kMetadataNibbles = 3;  // the nibble-count code that marks metadata

// The window size field: 0 is 16 bits; 1 + three bits n (n > 0) is 17 + n; 1 000 then three
// bits m is 17 for m = 0, and 8 + m for m > 1. Returns 0 for the one invalid form, 1 000 001.
unsigned read_window_bits(BitReader& reader) {
  if (reader.read(1) == 0) return 16;
  const unsigned n = reader.read(3);
  if (n != 0) return 17 + n;
  const unsigned m = reader.read(3);
  if (m == 1) return 0;
  return m == 0 ? 17 : 8 + m;
}

}  // namespace

Decoder::Decoder(std::span<const std::uint8_t> stream) : reader_(stream.data(), stream.size()) {}

bool Decoder::run() {
  Step step = Step::kStreamHeader;
  while (step != Step::kDone && step != Step::kFailed) {
    switch (step) {
      case Step::kStreamHeader:
        step = read_stream_header();
        break;
      case Step::kMetaBlock:
        step = decode_meta_block();
        break;
      case Step::kEnd:
        step = read_stream_end();
        break;
      default:
        break;
    }
  }
  return step == Step::kDone;
}

std::vector<std::uint8_t> Decoder::take_output() {
  return output_.take(position_);
}

Decoder::Step Decoder::read_stream_header() {
  const unsigned window_bits = read_window_bits(reader_);
  if (window_bits == 0) return Step::kFailed;
  window_size_ = (std::size_t{1} << window_bits) - 16;
  return Step::kMetaBlock;
}

Decoder::Step Decoder::decode_meta_block() {
  const bool last = reader_.read(1) != 0;
  if (last && reader_.read(1) != 0) return Step::kEnd;  // an empty last meta-block
  const Step next = last ? Step::kEnd : Step::kMetaBlock;
  const unsigned nibbles = reader_.read(2);
  if (nibbles == kMetadataNibbles) return skip_metadata() ? next : Step::kFailed;

  std::size_t length = 0;
  if (!read_meta_block_length(nibbles + 4, length)) return Step::kFailed;
  const bool uncompressed = !last && reader_.read(1) != 0;
  if (reader_.overrun()) return Step::kFailed;
  if (uncompressed) return copy_uncompressed(length) ? next : Step::kFailed;
  output_.reserve(position_ + length + kCopySlack, last);
  return decode_compressed(length) ? next : Step::kFailed;
}

Decoder::Step Decoder::read_stream_end() {
  return reader_.skip_to_byte_boundary() && reader_.at_end() ? Step::kDone : Step::kFailed;
}

// The length less one, in 4 to 6 nibbles; a leading zero nibble beyond the fourth is invalid.
bool Decoder::read_meta_block_length(unsigned nibbles, std::size_t& length) {
  std::size_t value = 0;
  for (unsigned i = 0; i < nibbles; ++i) {
    const unsigned nibble = reader_.read(4);
    if (i + 1 == nibbles && nibbles > 4 && nibble == 0) return false;
    value |= std::size_t{nibble} << (4 * i);
  }
  length = value + 1;
  return true;
}

// Metadata: a reserved zero bit, the length less one in 0 to 3 bytes (none means empty; a
// leading zero byte is invalid), zero padding to a byte boundary, then the bytes, unread.
bool Decoder::skip_metadata() {
  if (reader_.read(1) != 0) return false;
  const unsigned length_bytes = reader_.read(2);
  std::size_t length = 0;
  for (unsigned i = 0; i < length_bytes; ++i) {
    const unsigned byte = reader_.read(8);
    if (i + 1 == length_bytes && length_bytes > 1 && byte == 0) return false;
    length |= std::size_t{byte} << (8 * i);
  }
  if (length_bytes > 0) ++length;
  return reader_.skip_to_byte_boundary() && reader_.copy_bytes(nullptr, length);
}

// Zero padding to a byte boundary, then the bytes as they stand.
bool Decoder::copy_uncompressed(std::size_t length) {
  if (!reader_.skip_to_byte_boundary() || !reader_.has_bytes(length)) return false;
  const std::size_t end = position_ + length;
  output_.reserve(end, false);  // never the last meta-block
  std::uint8_t* out = output_.make_room(end, end);
  if (!reader_.copy_bytes(out + position_, length)) return false;
  position_ = end;
  return true;
}

bool Decoder::decode_compressed(std::size_t length) {
  if (!header_.read(reader_)) return false;
  CommandTarget target{output_, position_, position_ + length, window_size_};
  const bool valid = decode_commands(reader_, header_, distances_, target);
  position_ = target.position;
  return valid;
}

}  // namespace brotli
