// The stream-level state machine: the window size, then meta-block after meta-block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bit_reader.h"
#include "distance.h"
#include "meta_block.h"
#include "output_buffer.h"

namespace brotli {

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> stream);

  // Decodes the whole stream. False when it is malformed or truncated, or when anything but
  // zero padding follows its last meta-block.
  bool run();

  // The decoded bytes, once run() succeeded.
  std::vector<std::uint8_t> take_output();

 private:
  enum class Step { kStreamHeader, kMetaBlock, kEnd, kDone, kFailed };

  Step read_stream_header();
  Step decode_meta_block();
  Step read_stream_end();

  bool read_meta_block_length(unsigned nibbles, std::size_t& length);
  bool skip_metadata();
  bool copy_uncompressed(std::size_t length);
  bool decode_compressed(std::size_t length);

  BitReader reader_;
  OutputBuffer output_;
  std::size_t position_ = 0;
  std::size_t window_size_ = 0;
  DistanceRing distances_;
  CompressedHeader header_;
};

}  // namespace brotli
