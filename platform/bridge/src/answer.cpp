// The texts that the bridge sends back to pages.

#include <string>

#include "json.h"
#include "platform/bridge/answer.h"
#include "platform/bridge/script.h"

namespace platform {

std::string json_quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  const auto escape = [&out](unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0x0Fu];
  };
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    std::size_t length = json::utf8_sequence(text, pos);
    if (length == 0) {
      if (json::lone_surrogate_sequence(text, pos) != 0) {
        const unsigned second = static_cast<unsigned char>(text[pos + 1]) & 0x3Fu;
        const unsigned third = static_cast<unsigned char>(text[pos + 2]) & 0x3Fu;
        escape(0xD000u | second << 6 | third);
        pos += 3;
      } else {
        out += "\\ufffd";
        ++pos;
      }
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
      escape(c);
    } else if (sequence == "\u2028") {
      escape(0x2028);
    } else if (sequence == "\u2029") {
      escape(0x2029);
    } else {
      out += sequence;
    }
  }
  out += '"';
  return out;
}

// The token goes between the quotes unescaped, which works because read_message only accepts
// lower-case hex tokens. `json_value` is written verbatim, so it must already be JSON text, such
// as json_quote's output.
std::string answer_script(std::string_view token, std::uint64_t id, bool ok,
                          std::string_view json_value) {
  std::string script = "window.";
  script += kBridgeObject;
  script += ".answer(\"";
  script += token;
  script += "\",";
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
