#include "text.h"

#include <cstring>
#include <optional>

namespace platform {
namespace {

std::optional<std::uint8_t> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// The length of the UTF-8 sequence at `at`, and whether it is complete and valid. An invalid
// sequence's length covers its lead and the continuation bytes that were acceptable before the
// fault (at least one byte), so that it is replaced by one U+FFFD.
struct Sequence {
  std::size_t length;
  bool valid;
};

Sequence read_sequence(const std::uint8_t* data, std::size_t size, std::size_t at) {
  const std::uint8_t lead = data[at];
  if (lead < 0x80) return {1, true};
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xbf;  // range of the first continuation byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= size) return {i, false};
    const std::uint8_t c = data[at + i];
    if (c < low || c > high) return {i, false};
    low = 0x80;
    high = 0xbf;
  }
  return {length, true};
}

// The length of the longest valid UTF-8 prefix; ASCII is skipped eight bytes at a time.
std::size_t valid_prefix(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (size - at >= 8) {
      std::uint64_t block;
      std::memcpy(&block, data + at, 8);
      if ((block & 0x8080808080808080ULL) == 0) {
        at += 8;
        continue;
      }
    }
    const Sequence s = read_sequence(data, size, at);
    if (!s.valid) return at;
    at += s.length;
  }
  return size;
}

template <class Out>
void append_lossy(const std::uint8_t* data, std::size_t size, std::size_t at, Out& out) {
  static constexpr char kReplacement[] = "\xef\xbf\xbd";
  while (at < size) {
    const Sequence s = read_sequence(data, size, at);
    if (s.valid) {
      out.insert(out.end(), data + at, data + at + s.length);
    } else {
      out.insert(out.end(), kReplacement, kReplacement + 3);
    }
    at += s.length;
  }
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) && hex_value(text[i + 2])) {
      out += static_cast<char>(*hex_value(text[i + 1]) << 4 | *hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t valid = valid_prefix(data, bytes.size());
  std::string out(bytes.substr(0, valid));
  append_lossy(data, bytes.size(), valid, out);
  return out;
}

void make_utf8_lossy(std::vector<std::uint8_t>& bytes) {
  const std::size_t valid = valid_prefix(bytes.data(), bytes.size());
  if (valid == bytes.size()) return;
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + valid);
  append_lossy(bytes.data(), bytes.size(), valid, out);
  bytes = std::move(out);
}

}  // namespace platform
