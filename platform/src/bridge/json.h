// A small strict JSON reader (RFC 8259) for the command bridge's messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;                // a string's content, or a number's token as written
  std::vector<Value> items;        // an array's elements, or an object's member values
  std::vector<std::string> names;  // an object's member names, unique, beside their values

  const Value* member(std::string_view name) const;
};

// Arrays and objects nest at most this deep.
inline constexpr int kMaxDepth = 64;

// Parses one JSON text: UTF-8 only, no byte order mark, no duplicate member names, no trailing
// bytes other than whitespace. Nothing when the text is not such JSON. Arrays and objects nested
// deeper than `kept_depth` (the outermost one is at depth 1) are checked in full but kept empty,
// so that a reader that needs only the outer members does not build the rest.
std::optional<Value> parse(std::string_view text, int kept_depth = kMaxDepth);

// The length of the well-formed UTF-8 sequence at `pos` (shortest form, no surrogates, at most
// U+10FFFF; `pos` < text.size()), or 0 when the bytes there are not one.
std::size_t utf8_sequence(std::string_view text, std::size_t pos);

}  // namespace platform::json
