// Streams made at build time by the `brotli` command, with the files they were made from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brotli_fixtures {

// page_html, dictionary_bin and empty are the originals; every other accessor is a stream that
// all() pairs with one of them.
std::span<const std::uint8_t> page_html();
std::span<const std::uint8_t> dictionary_bin();
std::span<const std::uint8_t> empty();
std::span<const std::uint8_t> page_q0();
std::span<const std::uint8_t> page_q11();
std::span<const std::uint8_t> dictionary_q1_w16();
std::span<const std::uint8_t> dictionary_q5_w10();
std::span<const std::uint8_t> dictionary_q11_w24();
std::span<const std::uint8_t> empty_q11();

// `name` labels the trace; `stream` is decoded and must equal `original` byte for byte.
struct Fixture {
  std::string_view name;
  std::span<const std::uint8_t> stream;
  std::span<const std::uint8_t> original;
};

// Builds a new list on each call. empty_q11 decodes to empty(), so an empty result is among the
// cases.
inline std::vector<Fixture> all() {
  return {{"page_q0", page_q0(), page_html()},
          {"page_q11", page_q11(), page_html()},
          {"dictionary_q1_w16", dictionary_q1_w16(), dictionary_bin()},
          {"dictionary_q5_w10", dictionary_q5_w10(), dictionary_bin()},
          {"dictionary_q11_w24", dictionary_q11_w24(), dictionary_bin()},
          {"empty_q11", empty_q11(), empty()}};
}

}  // namespace brotli_fixtures
