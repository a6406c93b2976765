// Feeds arbitrary messages to the command bridge and checks what comes back.
//
// The first byte picks the calling page (bit 0: the local origin or a remote page) and whether
// the rest follows the run's key (bit 1: the message starts {"key":"<key>", and the input
// supplies the remaining members), so that the fuzzer gets past the key check.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json.h"
#include "platform/bridge/answer.h"
#include "platform/bridge/command_bridge.h"
#include "platform/bridge/decision.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"

namespace {

using namespace platform;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

struct Fixture {
  InvokeKey key = InvokeKey::from_bytes({0x5e, 0xc2, 0xe7});
  CommandAuthority authority{build_permission_catalog(), PermissionSet{}};
  CommandBridge bridge{key, authority, "lumeta://localhost"};
  std::string drop_line = reference_drop_line();

  std::string reference_drop_line() {
    const std::string wrong(32, '0');
    std::optional<std::string> line =
        bridge
            .process_message(R"({"key":")" + wrong + R"(","id":0,"cmd":"","args":{}})",
                             CallerInfo{"main", "main", "lumeta://localhost/"})
            .log_line;
    if (!line || line->empty() || contains(*line, "\n") || contains(*line, key.text()) ||
        contains(*line, wrong)) {
      std::abort();
    }
    return *line;
  }
};

void check(bool condition) {
  if (!condition) std::abort();
}

void check_answer(const std::string& script, const InvokeRequest& request) {
  // The answer names the calling document's token, which the call carried.
  const std::string head = "window.__LUMETA__.answer(\"" + request.token + "\"," +
                           std::to_string(request.id) + ",false,";
  check(request.token.size() == kDocumentTokenDigits &&
        request.token.find_first_not_of("0123456789abcdef") == std::string::npos);
  check(script.compare(0, head.size(), head) == 0);
  check(script.size() >= head.size() + 2 && script.compare(script.size() - 2, 2, ");") == 0);
  // One line of script, whatever the name held.
  check(!contains(script, "\n") && !contains(script, "\r") && !contains(script, "\u2028") &&
        !contains(script, "\u2029"));
  std::string_view literal(script);
  literal = literal.substr(head.size(), literal.size() - head.size() - 2);
  std::optional<std::string> error = json::read_string(literal);
  check(error.has_value());
  check(*error == not_allowed_error(request.command) ||
        *error == not_found_error(request.command) || *error == kNoChannelDataError);
  // This authority grants nothing: a module command is never found, only refused.
  if (request.command.rfind("plugin:", 0) == 0) check(*error != not_found_error(request.command));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string message;
  if (mode & 2) message = R"({"key":")" + fixture.key.text() + R"(",)";
  message.append(reinterpret_cast<const char*>(data + 1), size - 1);
  const CallerInfo caller{"main", "main",
                          (mode & 1) ? "https://lumeta.kestrum.com/app/" : "lumeta://localhost/"};

  BridgeOutcome outcome = fixture.bridge.process_message(message, caller);
  const ReadMessage read = read_message(message, fixture.key);
  switch (read.kind) {
    case ReadMessage::Kind::kUnreadable:
      check(!outcome.answer_script && !outcome.log_line);
      return 0;
    case ReadMessage::Kind::kWrongKey:
      check(!outcome.answer_script && outcome.log_line);
      // The same line for every dropped call: nothing of the message, neither key.
      check(*outcome.log_line == fixture.drop_line);
      return 0;
    case ReadMessage::Kind::kCall:
      break;
  }
  // Every call with the right key is answered, and its name reads back exactly.
  check(json::read_string(json_quote(read.request.command)) == read.request.command);
  check(outcome.answer_script && !outcome.log_line);
  check_answer(*outcome.answer_script, read.request);
  return 0;
}
