// A small strict JSON reader (RFC 8259) for the command bridge's messages. It checks a text in
// one pass without recursion, so that no nesting depth can exhaust the stack, and builds nothing
// but the positions of the outermost object's first members; values are decoded on demand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

// One member of the outermost object, as written in the text.
struct Member {
  std::string_view name;   // the name's string literal, quotes included
  std::string_view value;  // the value's text, without surrounding whitespace
};

// What checking a text finds out.
struct Document {
  bool object = false;           // whether the outermost value is an object
  std::size_t member_count = 0;  // its number of members
  std::vector<Member> members;   // the first kMaxKeptMembers of them, in order
};

inline constexpr std::size_t kMaxKeptMembers = 8;

// Checks that `text` is one JSON text: UTF-8 only, no byte order mark, nothing but whitespace
// around the value, any nesting depth. Escaped surrogates need not pair up (JSON's grammar
// allows a lone one, and JavaScript's JSON.stringify writes them). Nothing when the text is not
// JSON.
std::optional<Document> check(std::string_view text);

// Decodes a string literal (quotes included). A lone escaped surrogate becomes its three-byte
// generalised UTF-8 form (ED A0 80 for \ud800), so that the text can be written back exactly;
// everything else is UTF-8. Nothing when `literal` is not one valid string literal.
std::optional<std::string> read_string(std::string_view literal);

// The length of the well-formed UTF-8 sequence at `pos` (shortest form, no surrogates, at most
// U+10FFFF; `pos` < text.size()), or 0 when the bytes there are not one.
std::size_t utf8_sequence(std::string_view text, std::size_t pos);

// The length of the generalised UTF-8 form of a lone surrogate at `pos` (3), or 0.
std::size_t lone_surrogate_sequence(std::string_view text, std::size_t pos);

}  // namespace platform::json
