// The texts that the bridge sends back to pages.

#include <string>

#include "bridge/json.h"
#include "platform/bridge/bridge.h"

namespace platform {

std::string json_quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    std::size_t length = json::utf8_sequence(text, pos);
    if (length == 0) {
      out += "\\ufffd";
      ++pos;
      continue;
    }
    std::string_view sequence = text.substr(pos, length);
    pos += length;
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else if (sequence == "\u2028") {
      out += "\\u2028";
    } else if (sequence == "\u2029") {
      out += "\\u2029";
    } else {
      out += sequence;
    }
  }
  out += '"';
  return out;
}

// Builds the script that settles call `id` on the page. json_value is spliced in as written, so it
// must already be JSON text, such as json_quote's output for a string; e.g. id 7 with ok false
// gives "...answer(7,false,<value>);".
std::string answer_script(std::uint64_t id, bool ok, std::string_view json_value) {
  std::string script = "window.";
  script += kBridgeObject;
  script += ".answer(";
  script += std::to_string(id);
  script += ok ? ",true," : ",false,";
  script += json_value;
  script += ");";
  return script;
}

std::string not_allowed_error(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_error(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace platform
