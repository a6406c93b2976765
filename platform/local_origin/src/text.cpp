#include "text.h"

#include <array>
#include <bit>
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

// The multi-byte sequence that each byte leads, when three bytes follow it: which bits of the four
// bytes from the lead on (the lead in the lowest bits, as `four_bytes` reads them) must hold which
// values for the sequence to be valid, and its length. ASCII bytes, bytes that never lead a valid
// sequence, and F0, whose first continuation byte (90 to BF) is no single pattern of bits, match
// nothing.
struct LeadPattern {
  std::uint32_t mask;
  std::uint32_t value;
};

struct LeadTable {
  std::array<LeadPattern, 256> patterns{};
  std::array<std::uint8_t, 256> lengths{};
};

constexpr LeadTable kLeads = [] {
  LeadTable table{};
  table.patterns.fill({0, 1});  // no bits hold 1 under an empty mask
  const auto set = [&](unsigned first, unsigned last, LeadPattern pattern, std::uint8_t length) {
    for (unsigned lead = first; lead <= last; ++lead) {
      table.patterns[lead] = pattern;
      table.lengths[lead] = length;
    }
  };
  set(0xc2, 0xdf, {0xc000, 0x8000}, 2);
  set(0xe0, 0xe0, {0xc0e000, 0x80a000}, 3);  // A0 to BF: no overlong forms
  set(0xe1, 0xec, {0xc0c000, 0x808000}, 3);
  set(0xed, 0xed, {0xc0e000, 0x808000}, 3);  // 80 to 9F: no surrogates
  set(0xee, 0xef, {0xc0c000, 0x808000}, 3);
  set(0xf1, 0xf3, {0xc0c0c000, 0x80808000}, 4);
  set(0xf4, 0xf4, {0xc0c0f000, 0x80808000}, 4);  // 80 to 8F: nothing past U+10FFFF
  return table;
}();

std::uint32_t four_bytes(const std::uint8_t* data) {
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

// The high bits of the eight bytes at `data`, in the order in which `std::memcpy` copies them.
std::uint64_t high_bits(const std::uint8_t* data) {
  std::uint64_t block;
  std::memcpy(&block, data, 8);
  return block & 0x8080808080808080ULL;
}

// The number of bytes in front of the first whose high bit `high_bits` found set.
std::size_t bytes_before_high_bit(std::uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(high)) >> 3;
  } else {
    return static_cast<std::size_t>(std::countl_zero(high)) >> 3;
  }
}

// Steps over the sequence at `at` if it matches its lead's pattern; four bytes must remain.
bool step_over_patterned(const std::uint8_t*& at) {
  const LeadPattern& pattern = kLeads.patterns[*at];
  if ((four_bytes(at) & pattern.mask) != pattern.value) return false;
  at += kLeads.lengths[*at];
  return true;
}

// The longest valid UTF-8 prefix of a text: its length.
class Utf8Prefix {
 public:
  Utf8Prefix(const std::uint8_t* data, std::size_t size)
      : data_(data),
        end_(data + size),
        ends_{data + (size >= 16 ? size - 15 : 0), data + (size >= 8 ? size - 7 : 0),
              data + (size >= 4 ? size - 3 : 0)} {}

  // ASCII runs are skipped sixteen and eight bytes at a time. In a run of multi-byte sequences,
  // each that has three bytes after its lead is checked in one step, two at a time while two
  // surely have; only the others go to `read_sequence`.
  std::size_t length() const {
    const std::uint8_t* at = data_;
    for (;;) {
      at = skip_ascii(at);
      while (at < ends_.eight && step_over_patterned(at) && step_over_patterned(at)) {
      }
      while (at < ends_.four && step_over_patterned(at)) {
      }
      if (at == end_) return static_cast<std::size_t>(end_ - data_);
      if (*at < 0x80) continue;
      const std::size_t offset = static_cast<std::size_t>(at - data_);
      const Sequence s = read_sequence(data_, static_cast<std::size_t>(end_ - data_), offset);
      if (!s.valid) return offset;
      at += s.length;
    }
  }

 private:
  // The first byte from `at` on that is not ASCII, or the end.
  const std::uint8_t* skip_ascii(const std::uint8_t* at) const {
    while (at < ends_.sixteen && (high_bits(at) | high_bits(at + 8)) == 0) at += 16;
    for (; at < ends_.eight; at += 8) {
      const std::uint64_t high = high_bits(at);
      if (high != 0) return at + bytes_before_high_bit(high);
    }
    while (at != end_ && *at < 0x80) ++at;
    return at;
  }

  const std::uint8_t* data_;
  const std::uint8_t* end_;
  // Where the last position lies from which sixteen, eight or four bytes remain, plus one.
  struct {
    const std::uint8_t* sixteen;
    const std::uint8_t* eight;
    const std::uint8_t* four;
  } ends_;
};

std::size_t valid_prefix(const std::uint8_t* data, std::size_t size) {
  return Utf8Prefix(data, size).length();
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

std::size_t find_either(std::string_view text, char a, char b, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  // Two scans by the C library's word-wise search; the second stops where the first found.
  const char* begin = text.data() + from;
  std::size_t length = text.size() - from;
  if (const void* found = std::memchr(begin, a, length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
  }
  const void* other = std::memchr(begin, b, length);
  const char* first = other ? static_cast<const char*>(other) : begin + length;
  return first == text.data() + text.size() ? std::string_view::npos
                                            : static_cast<std::size_t>(first - text.data());
}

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
