/*
 * Checks a JSON text in a single loop that keeps an explicit stack of open containers, recording
 * only the outermost object's first members as slices of the text. String literals are decoded
 * only when asked for. walk_string serves both sides: the checker gives it empty callbacks and
 * uses it only to validate, while read_string gives it callbacks that rebuild UTF-8 and pair
 * escaped surrogates. utf8_sequence validates raw bytes inside literals, and json_quote uses it
 * again when answers are written back.
 */
#include "json.h"

#include <cstdint>

namespace platform::json {
namespace {

// Only JSON's four whitespace characters count; a form feed or a non-breaking space between tokens
// makes the text invalid.
bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns -1 for a non-hex character. Both letter cases are accepted, so "00E9" and "00e9" both
// read as 0xE9.
int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads four hexadecimal digits at `pos`.
std::optional<std::uint32_t> hex4(std::string_view text, std::size_t pos) {
  // The caller passes one past a backslash that lies inside the text, so `pos` never exceeds the
  // size and the subtraction cannot wrap.
  if (text.size() - pos < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = hex_digit(static_cast<unsigned char>(text[pos + i]));
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Walks a string literal from its opening quote. For each piece of content it calls
// `raw(bytes)` for UTF-8 written as is, or `unit(code)` for an escape (one UTF-16 code unit, or a
// plain character for the short escapes). Returns the position after the closing quote, or
// nothing when the literal is not valid.
template <typename Raw, typename Unit>
std::optional<std::size_t> walk_string(std::string_view text, std::size_t pos, Raw raw, Unit unit) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  ++pos;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == '"') return pos + 1;
    // Raw control characters are not allowed inside a literal; they must be escaped.
    if (c < 0x20) return std::nullopt;
    if (c < 0x80 && c != '\\') {
      // A run of plain ASCII, the common case, in one piece.
      const std::size_t start = pos;
      while (pos < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[pos]);
        if (next < 0x20 || next >= 0x80 || next == '"' || next == '\\') break;
        ++pos;
      }
      raw(text.substr(start, pos - start));
      continue;
    }
    if (c != '\\') {
      const std::size_t length = utf8_sequence(text, pos);
      if (length == 0) return std::nullopt;
      raw(text.substr(pos, length));
      pos += length;
      continue;
    }
    // A backslash as the last byte leaves the literal unfinished.
    if (++pos >= text.size()) return std::nullopt;
    std::uint32_t code;
    switch (text[pos]) {
      case '"':
      case '\\':
      case '/':
        code = static_cast<unsigned char>(text[pos]);
        break;
      case 'b':
        code = '\b';
        break;
      case 'f':
        code = '\f';
        break;
      case 'n':
        code = '\n';
        break;
      case 'r':
        code = '\r';
        break;
      case 't':
        code = '\t';
        break;
      case 'u': {
        const std::optional<std::uint32_t> value = hex4(text, pos + 1);
        if (!value) return std::nullopt;
        code = *value;
        // `pos` is on the 'u' here; skipping the four digits leaves it on the last one, and the
        // shared ++pos below moves past it.
        pos += 4;
        break;
      }
      default:
        return std::nullopt;
    }
    ++pos;
    unit(code);
  }
  // The text ended before the closing quote.
  return std::nullopt;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One pass over a JSON text. The only memory it takes grows with the nesting depth: one bit per
// open array or object.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  // Each turn of the loop reads one value, either a scalar or an opening bracket, and then closes
  // every container that ends right after it, until a separator asks for the next value.
  std::optional<Document> run() {
    Document document;
    skip_space();
    while (true) {
      // A value is expected here.
      if (at_end()) return std::nullopt;
      const char c = text_[pos_];
      if (c == '{' || c == '[') {
        const bool object = c == '{';
        // The first container opened is the outermost one, so it alone decides `document.object`.
        if (open_.empty()) document.object = object;
        ++pos_;
        open_.push_back(object);
        skip_space();
        if (at_end()) return std::nullopt;
        if (text_[pos_] != (object ? '}' : ']')) {
          // In a non-empty object, the first member's name and colon come before its value. Either
          // way the loop continues with that first value.
          if (object && !member_name(document)) return std::nullopt;
          continue;
        }
        // An empty container, `{}` or `[]`, is finished at once and is treated as a completed
        // value.
        ++pos_;
        open_.pop_back();
      } else if (!scalar()) {
        return std::nullopt;
      }
      // A value ended: close what ends with it, up to the next value.
      bool next_value = false;
      while (!next_value) {
        // When the value that just ended sits directly in the outermost object, its text is kept.
        // For `{"a":{"b":1}}`, nothing is kept after 1, because the depth is 2. After the inner
        // `}` closes, `{"b":1}` is kept as the value of "a".
        if (open_.size() == 1 && open_.back() && document.member_count <= kMaxKeptMembers) {
          Member& member = document.members.back();
          member.value = text_.substr(value_start_, pos_ - value_start_);
        }
        skip_space();
        // Once the outermost value is complete, only whitespace may follow it, so `{} x` fails.
        if (open_.empty()) return pos_ == text_.size() ? std::optional(document) : std::nullopt;
        if (at_end()) return std::nullopt;
        const char after = text_[pos_];
        const bool object = open_.back();
        // After a comma the loop expects a value. In `[1,]`, that value is `]`, which scalar hands
        // to number, and number rejects it.
        if (after == ',') {
          ++pos_;
          skip_space();
          if (object && !member_name(document)) return std::nullopt;
          next_value = true;
        } else if (after == (object ? '}' : ']')) {
          ++pos_;
          open_.pop_back();
        } else {
          return std::nullopt;
        }
      }
    }
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }

  void skip_space() {
    while (!at_end() && is_space(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // A member's name and its colon; a member of the outermost object is noted.
  bool member_name(Document& document) {
    const std::size_t start = pos_;
    const std::optional<std::size_t> end = walk_string(
        text_, pos_, [](std::string_view) {}, [](std::uint32_t) {});
    if (!end) return false;
    pos_ = *end;
    skip_space();
    if (at_end() || text_[pos_] != ':') return false;
    ++pos_;
    skip_space();
    // Only names at depth 1 are counted. A value starts after the colon and any whitespace, so the
    // kept value has no leading spaces.
    if (open_.size() == 1) {
      // Members past the eighth are still counted but no longer kept, which lets a reader tell a
      // document with extra members from an exact set.
      if (++document.member_count <= kMaxKeptMembers) {
        document.members.push_back(Member{text_.substr(start, *end - start), {}});
      }
      value_start_ = pos_;
    }
    return true;
  }

  bool literal(std::string_view word) {
    // substr clamps at the end of the text, so a truncated "tru" fails the comparison instead of
    // reading past the end.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    if (!at_end() && text_[pos_] == '-') ++pos_;
    if (at_end()) return false;
    // A leading zero ends the integer part. In "01", the '1' is then left for the separator check,
    // which fails.
    if (text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (!at_end() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    return true;
  }

  bool scalar() {
    switch (text_[pos_]) {
      case '"': {
        const std::optional<std::size_t> end = walk_string(
            text_, pos_, [](std::string_view) {}, [](std::uint32_t) {});
        if (!end) return false;
        pos_ = *end;
        return true;
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // Any character that starts no other value also lands in number, and number rejects it.
        return number();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t value_start_ = 0;  // where the current member of the outermost object begins
  // One bit for each open container, so the depth is limited only by memory, never by the stack.
  std::vector<bool> open_;       // the open arrays (false) and objects (true), outermost first
};

}  // namespace

std::optional<Document> check(std::string_view text) {
  return Checker(text).run();
}

std::optional<std::string> read_string(std::string_view literal) {
  std::string out;
  // An escaped high surrogate is held back until the next unit shows whether a low half completes
  // it.
  std::optional<std::uint32_t> high;  // an escaped high surrogate waiting for its low half
  const auto flush = [&] {
    if (high) append_utf8(out, *high);
    high.reset();
  };
  const std::optional<std::size_t> end = walk_string(
      literal, 0,
      [&](std::string_view bytes) {
        flush();
        out += bytes;
      },
      [&](std::uint32_t unit) {
        if (high && unit >= 0xDC00 && unit <= 0xDFFF) {
          append_utf8(out, 0x10000 + ((*high - 0xD800) << 10) + (unit - 0xDC00));
          high.reset();
          return;
        }
        // Anything else first writes a pending high surrogate as a lone one, in its three-byte
        // form. A second high surrogate then becomes the new pending one.
        flush();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          high = unit;
        } else {
          append_utf8(out, unit);
        }
      });
  // Anything after the closing quote means `literal` is not exactly one string.
  if (!end || *end != literal.size()) return std::nullopt;
  flush();
  return out;
}

std::size_t utf8_sequence(std::string_view text, std::size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t cp, min;
  // Lead bytes C0, C1 and F5 through FF can start no shortest-form sequence, and lone continuation
  // bytes land here too.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // `pos` lies inside the text, so this subtraction cannot wrap. A sequence cut off by the end of
  // the text is rejected.
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[pos + i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // This catches overlong forms, surrogates and values past the Unicode range. For example, E0 80
  // 80 decodes to 0, which is below 0x800, so the result is 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

std::size_t lone_surrogate_sequence(std::string_view text, std::size_t pos) {
  if (text.size() - pos < 3) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const bool surrogate =
      byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF && (byte(2) & 0xC0) == 0x80;
  return surrogate ? 3 : 0;
}

}  // namespace platform::json
