/*
 * Parses JSON text with a recursive-descent Reader that walks a string_view with a single cursor,
 * pos_, which each read method moves past what it accepts. parse makes a Reader and calls
 * document, which reads one value and then allows only whitespace after it. read_value picks a
 * reader by the first byte, and arrays and objects recurse through read_sequence up to kMaxDepth.
 * Any false return abandons the whole parse, so the cursor's position after a failure never
 * matters. utf8_sequence checks raw UTF-8 both here and for the bridge's answer quoting.
 */
#include "bridge/json.h"

#include <algorithm>
#include <cstdint>

namespace platform::json {
namespace {

class Reader {
 public:
  // The Reader only views `text`, which must outlive it; kept_depth_ is the deepest container
  // level whose contents are stored.
  Reader(std::string_view text, int kept_depth) : text_(text), kept_depth_(kept_depth) {}

  std::optional<Value> document() {
    Value value;
    skip_space();
    if (!read_value(&value, 0)) return std::nullopt;
    skip_space();
    // Bytes left over other than whitespace, as in "1 2", fail the whole document.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Callers check at_end first; peek indexes text_ without a bound check.
  unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    // substr clamps at the end, so a cut-off word such as "tru" compares unequal and fails.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Reads one value into `out`, or only checks it when `out` is null. Containers at a nesting
  // level beyond kept_depth_ are checked, not kept.
  bool read_value(Value* out, int depth) {
    if (at_end()) return false;
    Value scratch;
    // With no `out`, the value is built in a throwaway, so checking and keeping share one path.
    Value& value = out != nullptr ? *out : scratch;
    switch (peek()) {
      case '{':
        value.kind = Value::Kind::kObject;
        // Depth counts containers, the outermost being 1, to match kept_depth.
        return read_object(out, depth + 1);
      case '[':
        value.kind = Value::Kind::kArray;
        return read_array(out, depth + 1);
      case '"':
        value.kind = Value::Kind::kString;
        return read_string(value.text);
      case 't':
        value.kind = Value::Kind::kBool;
        value.boolean = true;
        return literal("true");
      case 'f':
        value.kind = Value::Kind::kBool;
        // boolean already defaults to false.
        return literal("false");
      case 'n':
        value.kind = Value::Kind::kNull;
        return literal("null");
      default:
        // Any other byte goes to read_number, which fails unless it starts a number.
        value.kind = Value::Kind::kNumber;
        return read_number(value.text);
    }
  }

  static bool unique_names(std::vector<std::string_view>& names) {
    // Sorting puts equal names next to each other; e.g. b,a,b sorts to a,b,b and fails.
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
  }

  // "open close" or "open element (, element)* close"; `element` reads one element.
  template <typename ReadElement>
  bool read_sequence(char close, ReadElement element) {
    ++pos_;  // the opening bracket
    skip_space();
    // An empty container closes right after its bracket. After a comma an element is required, so
    // "[1,]" fails.
    if (!at_end() && peek() == close) {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      if (!element()) return false;
      skip_space();
      if (at_end()) return false;
      if (peek() == close) {
        ++pos_;
        return true;
      }
      if (peek() != ',') return false;
      ++pos_;
    }
  }

  bool read_object(Value* out, int depth) {
    if (depth > kMaxDepth) return false;
    // Contents are stored only when the caller wants them and this level is within kept_depth_.
    const bool keep = out != nullptr && depth <= kept_depth_;
    // An unkept object's names are still collected, so duplicate names fail at every depth.
    std::vector<std::string> checked_names;  // names of an object that is not kept
    const bool read = read_sequence('}', [&] {
      std::string name;
      // A member name must be a string.
      if (at_end() || peek() != '"' || !read_string(name)) return false;
      skip_space();
      if (at_end() || peek() != ':') return false;
      ++pos_;
      skip_space();
      if (!keep) {
        checked_names.push_back(std::move(name));
        return read_value(nullptr, depth);
      }
      Value value;
      if (!read_value(&value, depth)) return false;
      out->names.push_back(std::move(name));
      out->items.push_back(std::move(value));
      return true;
    });
    if (!read) return false;
    const std::vector<std::string>& names = keep ? out->names : checked_names;
    std::vector<std::string_view> sorted(names.begin(), names.end());
    return unique_names(sorted);
  }

  bool read_array(Value* out, int depth) {
    if (depth > kMaxDepth) return false;
    const bool keep = out != nullptr && depth <= kept_depth_;
    return read_sequence(']', [&] {
      // Elements that are not kept are still read in full, so bad JSON deep inside fails the
      // parse.
      if (!keep) return read_value(nullptr, depth);
      Value value;
      if (!read_value(&value, depth)) return false;
      out->items.push_back(std::move(value));
      return true;
    });
  }

  bool digits() {
    std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool read_number(std::string& out) {
    std::size_t start = pos_;
    if (!at_end() && peek() == '-') ++pos_;
    if (at_end()) return false;
    // A leading zero takes no further digits, so in "01" the "1" is left over and fails as a
    // trailing byte or a missing separator.
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digits()) return false;
    }
    // The token is kept as written, not converted, so range and precision are left to the
    // consumer.
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    // Four hex digits must remain; pos_ never passes text_.size(), so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned char c = peek();
      ++pos_;
      value <<= 4;
      if (c >= '0' && c <= '9') {
        // Each digit shifts in four bits; e.g. "00e9" gives 0xE9.
        value |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        value |= c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        value |= c - 'A' + 10;
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  static void append_utf8(std::string& out, std::uint32_t cp) {
    // E.g. U+00E9 falls in the two-byte range: 0xC0|3 gives C3 and 0x80|0x29 gives A9.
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

  // After a backslash: one escape; \uD800-\uDBFF must be followed by \uDC00-\uDFFF.
  bool read_escape(std::string& out) {
    if (at_end()) return false;
    unsigned char c = peek();
    ++pos_;
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::optional<std::uint32_t> unit = hex4();
    if (!unit) return false;
    std::uint32_t cp = *unit;
    // A low surrogate on its own is rejected.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (!literal("\\u")) return false;
      std::optional<std::uint32_t> low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  bool read_utf8(std::string& out) {
    std::size_t length = utf8_sequence(text_, pos_);
    if (length == 0) return false;
    out.append(text_.substr(pos_, length));
    pos_ += length;
    return true;
  }

  bool read_string(std::string& out) {
    ++pos_;  // '"'
    while (!at_end()) {
      unsigned char c = peek();
      if (c == '"') {
        ++pos_;
        return true;
      }
      // JSON requires raw control bytes inside strings to be escaped.
      if (c < 0x20) return false;
      if (c == '\\') {
        ++pos_;
        if (!read_escape(out)) return false;
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
      } else if (!read_utf8(out)) {
        return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view text_;
  int kept_depth_;
  std::size_t pos_ = 0;
};

}  // namespace

// Lead bytes C0, C1 and F5-FF are refused outright. Overlong and surrogate forms from the other
// lead bytes are caught after the code point is assembled; e.g. E0 80 80 assembles to 0, below the
// 0x800 minimum, and gives 0.
std::size_t utf8_sequence(std::string_view text, std::size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t cp, min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text gives 0.
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[pos + i]);
    // Each continuation byte must have the form 10xxxxxx.
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// A linear search over the names, which the parser keeps unique, so at most one member matches.
const Value* Value::member(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &items[i];
  }
  return nullptr;
}

std::optional<Value> parse(std::string_view text, int kept_depth) {
  return Reader(text, kept_depth).document();
}

}  // namespace platform::json
