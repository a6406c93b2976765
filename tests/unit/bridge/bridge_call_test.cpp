/*
 * Tests CommandBridge on whole JSON messages, each carrying a key, the calling document's token,
 * an id, a command name and arguments. The bridge either answers with a script that settles the
 * call through window.__LUMETA__.answer, or drops the message and gives one log line. The fixture
 * builds one bridge from a fixed key, an authority made from the built catalog and an empty
 * PermissionSet, and the local origin. Its cases show which page origins count as local, which
 * names are module commands, that the key is checked before anything else, and that refusals leave
 * nothing behind. A last test calls decide() directly, with hand-made grants, to check each route.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bridge/answer.h"
#include "platform/bridge/command_bridge.h"
#include "platform/bridge/decision.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"

namespace platform {
namespace {

// The bridge is built with kLocalOrigin; kStartPage lies under that origin and counts as local,
// while kHome is a remote https page.
constexpr char kLocalOrigin[] = "lumeta://localhost";
constexpr char kStartPage[] = "lumeta://localhost/index.html";
constexpr char kHome[] = "https://lumeta.kestrum.com/app/";

// Every byte of the key equals `fill`, so test_key(0xA5), test_key(0xA4) and test_key(1) give keys
// that differ in every byte and so in their text.
InvokeKey test_key(std::uint8_t fill) {
  std::array<std::uint8_t, InvokeKey::kBytes> bytes;
  bytes.fill(fill);
  return InvokeKey::from_bytes(bytes);
}

// The calling document's token in the messages below.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

// `command_json` is the "cmd" member as written in the message.
std::string message(const std::string& key, std::string_view command_json, int id = 7) {
  // Only key, command and id vary between tests; the nested args holding a null keep every message
  // valid JSON.
  return R"({"key":")" + key + R"(","token":")" + kToken + R"(","id":)" + std::to_string(id) +
         R"(,"cmd":)" + std::string(command_json) + R"(,"args":{"x":[1,{"y":null}]}})";
}

// Builds the exact script for a refused call: it echoes the token and id, uses false for failure,
// and inserts error_json as given. For example, refusal(R"("x")", 9) gives
// window.__LUMETA__.answer("0123…",9,false,"x");.
std::string refusal(std::string_view error_json, int id = 7) {
  return "window.__LUMETA__.answer(\"" + std::string(kToken) + "\"," + std::to_string(id) +
         ",false," + std::string(error_json) + ");";
}

// Members are initialised in declaration order, so key_ and authority_ exist before bridge_ is
// built from them.
class BridgeCallTest : public ::testing::Test {
 protected:
  InvokeKey key_ = test_key(0xA5);
  // The empty PermissionSet grants nothing, so every call that goes through the check is refused.
  CommandAuthority authority_{build_permission_catalog(), PermissionSet{}};
  CommandBridge bridge_{key_, authority_, kLocalOrigin};
};

struct CallCase {
  const char* page;
  const char* command_json;
  const char* answer_json;  // the refusal as a JSON string
};

// From a local page, an application command skips the check and reaches the bridge's empty handler
// set ("not found"). A module command from any page, or any command from a non-local page, is
// checked and refused ("not allowed by ACL").
TEST_F(BridgeCallTest, AnswersEveryCallOfTheEmptyPermissionSet) {
  const CallCase cases[] = {
      {kStartPage, R"("plugin:window|set_title")",
       R"("Command plugin:window|set_title not allowed by ACL")"},
      {kStartPage, R"("greet")", R"("Command greet not found")"},
      {kHome, R"("plugin:window|minimize")",
       R"("Command plugin:window|minimize not allowed by ACL")"},
      {kHome, R"("greet")", R"("Command greet not allowed by ACL")"},
      // A module prefix without "|" is still a module command.
      {kStartPage, R"("plugin:window")", R"("Command plugin:window not allowed by ACL")"},
      {kStartPage, R"("plugin:")", R"("Command plugin: not allowed by ACL")"},
      // The prefix compares byte by byte: another case makes an application command.
      {kStartPage, R"("Plugin:window|close")", R"("Command Plugin:window|close not found")"},
      {kHome, R"("Plugin:window|close")", R"("Command Plugin:window|close not allowed by ACL")"},
      {kStartPage, R"("plugiN:window|close")", R"("Command plugiN:window|close not found")"},
      {kStartPage, R"("plugin")", R"("Command plugin not found")"},
      {kStartPage, R"("")", R"("Command  not found")"},
      // The channel-data fetch passes without the check, from anywhere.
      {kStartPage, R"("plugin:channel|fetch")", R"("No queued data for this channel")"},
      {kHome, R"("plugin:channel|fetch")", R"("No queued data for this channel")"},
      {kHome, R"("plugin:channel|fetch ")",
       R"("Command plugin:channel|fetch  not allowed by ACL")"},
      // The name comes back as sent, escaped for a script.
      {kStartPage, R"("a\"b\\c\n\u2028\u0001é")", R"("Command a\"b\\c\n\u2028\u0001é not found")"},
      {kHome, R"("\ud83d\ude00")", "\"Command \xF0\x9F\x98\x80 not allowed by ACL\""},
      // Lone surrogates, as JSON.stringify sends them, come back exactly.
      {kHome, R"("\ud800")", R"("Command \ud800 not allowed by ACL")"},
      {kStartPage, R"("a\udc00\ud83d")", R"("Command a\udc00\ud83d not found")"},
      {kStartPage, R"("plugin:\udfff|x")", R"("Command plugin:\udfff|x not allowed by ACL")"},
      // Only the local origin itself is local.
      {"LUMETA://LocalHost/other?x#y", R"("greet")", R"("Command greet not found")"},
      {"lumeta://localhost", R"("greet")", R"("Command greet not found")"},
      {"lumeta://localhost.evil.net/", R"("greet")", R"("Command greet not allowed by ACL")"},
      {"lumeta://localhost:8080/", R"("greet")", R"("Command greet not allowed by ACL")"},
      {"lumeta://evil.net\\@localhost/", R"("greet")", R"("Command greet not allowed by ACL")"},
      {"https://localhost/", R"("greet")", R"("Command greet not allowed by ACL")"},
      {"lumeta:/localhost/", R"("greet")", R"("Command greet not allowed by ACL")"},
      {"", R"("greet")", R"("Command greet not allowed by ACL")"},
  };
  // SCOPED_TRACE adds the page and command to any failure, so the failing row of the table can be
  // found.
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.command_json);
    const CallerInfo caller{"main", "main", c.page};
    // Every message here carries the right key, so none is dropped.
    BridgeOutcome outcome = bridge_.process_message(message(key_.text(), c.command_json), caller);
    EXPECT_EQ(outcome.answer_script, refusal(c.answer_json));
    // A refused call is answered, not logged; only dropped messages give a log line.
    EXPECT_FALSE(outcome.log_line);
    // Refusals change nothing: the same call gets the same answer.
    EXPECT_EQ(bridge_.process_message(message(key_.text(), c.command_json), caller).answer_script,
              outcome.answer_script);
  }
}

// Each answer names the document that made the call, taken from the call as sent.
TEST_F(BridgeCallTest, AnswersNameTheCallingDocument) {
  // This is a second well-formed token of the same length, swapped in place, so the message stays
  // valid. The answer must carry it, so the token comes from the call itself.
  const std::string other = "fedcba9876543210fedcba9876543210";
  std::string call = message(key_.text(), R"("greet")", 3);
  call.replace(call.find(kToken), other.size(), other);
  EXPECT_EQ(
      bridge_.process_message(call, {"main", "main", kHome}).answer_script,
      "window.__LUMETA__.answer(\"" + other + "\",3,false,\"Command greet not allowed by ACL\");");
}

// The wrong keys are another key, the right key upper-cased, an empty key, the right key with one
// character added, and the right key with one removed. Together they show the comparison is exact
// and case-sensitive.
TEST_F(BridgeCallTest, DropsCallsWithAWrongKeyWithOneLineShowingNoKey) {
  std::string upper = key_.text();
  // Casting to unsigned char keeps toupper defined for every byte value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string wrong_keys[] = {test_key(0xA4).text(), upper, "", key_.text() + "0",
                                    key_.text().substr(1)};
  std::vector<std::string> messages;
  for (const std::string& wrong : wrong_keys) {
    // The channel fetch skips the permission check, yet it is dropped like an ordinary command
    // when the key is wrong.
    for (const char* command : {R"("plugin:channel|fetch")", R"("greet")"}) {
      messages.push_back(message(wrong, command));
    }
  }
  // No key at all, or a key that is not a string, is a wrong key.
  messages.push_back(R"({"id":7,"cmd":"greet","args":{}})");
  messages.push_back(R"({"key":null,"id":7,"cmd":"greet","args":{}})");
  messages.push_back(R"({"key":7,"id":7,"cmd":"greet","args":{}})");
  messages.push_back(R"({})");
  // Keeps the first drop line so that every later drop, from either page, is compared with it.
  std::optional<std::string> first_line;
  for (const std::string& wrong : messages) {
    for (const char* page : {kStartPage, kHome}) {
      SCOPED_TRACE(wrong + " " + page);
      BridgeOutcome outcome = bridge_.process_message(wrong, {"main", "main", page});
      EXPECT_FALSE(outcome.answer_script);
      ASSERT_TRUE(outcome.log_line);
      // The same line for every dropped message, showing neither key.
      if (!first_line) first_line = outcome.log_line;
      EXPECT_EQ(outcome.log_line, first_line);
    }
  }
  // The drop line must be a single non-empty line.
  EXPECT_FALSE(first_line->empty());
  EXPECT_EQ(first_line->find('\n'), std::string::npos);
  // Searching for a key without its first character also finds the whole key. Keys of one
  // character or none are skipped, because they would match almost any text.
  for (const std::string& key : wrong_keys) {
    if (key.size() > 1) {
      EXPECT_EQ(first_line->find(key.substr(1)), std::string::npos) << key;
    }
  }
}

// handle_message returns what process_message answers, and writes drop lines to standard error.
// Here the output ends in its only newline, so exactly one line was written. That line is the
// drop: the refusal and the non-JSON "{" write nothing and return nothing.
TEST_F(BridgeCallTest, HandleMessageWritesTheDropLineOnStandardErrorOnly) {
  const CallerInfo caller{"main", "main", kHome};
  ::testing::internal::CaptureStderr();
  std::optional<std::string> dropped =
      bridge_.handle_message(message(test_key(1).text(), R"("greet")"), caller);
  std::optional<std::string> answered =
      bridge_.handle_message(message(key_.text(), R"("greet")", 9), caller);
  std::optional<std::string> malformed = bridge_.handle_message("{", caller);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(dropped);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(answered, refusal(R"("Command greet not allowed by ACL")", 9));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
  EXPECT_EQ(written.find(test_key(1).text()), std::string::npos);
  EXPECT_EQ(written.find(key_.text()), std::string::npos);
}

// The routes behind the answers, with grants and the application-manifest flag.
TEST(BridgeDecisionTest, RoutesByNameOriginGrantsAndFlag) {
  using Route = CallDecision::Route;
  const CommandGrant local_any{CallOrigin::Kind::kLocal, "", {"*"}, {}};
  const CommandGrant remote_home{CallOrigin::Kind::kRemote, "https://home.test/*", {"*"}, {}};
  struct Case {
    const char* what;
    bool app_manifest;
    const char* page;
    const char* command;
    Route route;
  };
  const Case cases[] = {
      {"granted module command", false, "lumeta://localhost/", "plugin:window|set_title",
       Route::kModuleCommand},
      {"module command granted elsewhere", false, "https://other.test/", "plugin:window|set_title",
       Route::kRefuse},
      {"denied module command", false, "lumeta://localhost/", "plugin:window|close",
       Route::kRefuse},
      {"local application command skips the check", false, "lumeta://localhost/", "ungranted",
       Route::kApplicationCommand},
      {"flag makes local application commands checked", true, "lumeta://localhost/", "ungranted",
       Route::kRefuse},
      {"checked and granted application command", true, "lumeta://localhost/", "greet",
       Route::kApplicationCommand},
      {"remote granted application command", false, "https://home.test/app", "greet",
       Route::kApplicationCommand},
      {"remote ungranted application command", false, "https://home.test/app", "ungranted",
       Route::kRefuse},
      {"channel fetch under the flag", true, "https://x.test/", "plugin:channel|fetch",
       Route::kChannelFetch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The set is rebuilt for each case because it is moved into the authority.
    PermissionSet set;
    set.allowed_commands["plugin:window|set_title"] = {local_any};
    set.allowed_commands["plugin:window|close"] = {local_any};
    // plugin:window|close is both allowed and denied for local pages; the case expecting kRefuse
    // shows that the deny wins.
    set.denied_commands["plugin:window|close"] = {local_any};
    set.allowed_commands["greet"] = {local_any, remote_home};
    // When app_manifest is true, local application commands must also pass the check, as the
    // "ungranted" and "greet" cases show.
    set.app_manifest = c.app_manifest;
    CommandAuthority authority(PermissionCatalog{}, std::move(set));
    const InvokeKey key = test_key(3);
    CommandBridge bridge(key, authority, kLocalOrigin);
    // decide only picks a route and, for refusals, the error text; it runs nothing.
    const CallDecision decision =
        bridge.decide(InvokeRequest{kToken, 1, c.command}, CallerInfo{"main", "main", c.page});
    EXPECT_EQ(decision.route, c.route);
    if (c.route == Route::kRefuse) {
      EXPECT_EQ(decision.error, "Command " + std::string(c.command) + " not allowed by ACL");
    }
    // Handlers: the bridge has none, so passed commands are not found.
    if (c.route == Route::kModuleCommand || c.route == Route::kApplicationCommand) {
      // The bridge has no handlers, so running the same call as a message must end in "not found".
      // This shows that process_message follows the route decide gave.
      EXPECT_EQ(bridge
                    .process_message(message(key.text(), '"' + std::string(c.command) + '"'),
                                     CallerInfo{"main", "main", c.page})
                    .answer_script,
                refusal("\"Command " + std::string(c.command) + " not found\""));
    }
  }
}

}  // namespace
}  // namespace platform
