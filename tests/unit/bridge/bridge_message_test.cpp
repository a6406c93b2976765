#include <gtest/gtest.h>

#include <string>

#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"

namespace platform {
namespace {

using Kind = ReadMessage::Kind;

const InvokeKey kRight = InvokeKey::from_bytes({0xaa, 0xbb});
const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kTokenMember = "\"token\":\"" + kToken + "\"";
// The key and the calling document's token, as the bridge script sends them.
const std::string kKey = "\"key\":\"" + kRight.text() + "\"," + kTokenMember;

std::string with(std::string_view members) {
  return "{" + std::string(members) + "}";
}

// Arguments nested `depth` deep in all (the "args" object counts as the first level).
std::string deep_args(std::size_t depth) {
  return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// A call message of exactly `size` bytes, padded inside a string argument with `pad`.
std::string sized_call(std::size_t size, std::string_view pad = "x") {
  std::string head = with(kKey + R"(,"id":3,"cmd":"greet","args":{"p":")");
  const std::string tail = "\"}}";
  while (head.size() + tail.size() + pad.size() <= size) head += pad;
  head.append(size - head.size() - tail.size(), 'x');
  return head + tail;
}

TEST(BridgeMessageTest, ReadsCallsInAnyMemberOrder) {
  struct Case {
    std::string text;
    std::uint64_t id;
    std::string command;
  };
  const Case cases[] = {
      {" {\"args\":{\"a\":[true,false,null,-1.5e3,\"\\u00e9\"]},\"cmd\":\"plugin:"
       "app|version\",\"id\":9007199254740991," +
           kKey + "}\r\n",
       9007199254740991u, "plugin:app|version"},
      {with(kKey + R"(,"id":0,"cmd":"","args":{})"), 0, ""},
      {with(R"("\u006bey":")" + kRight.text() +
            R"(","t\u006fken":"0123456789abcdef0123456789)"
            R"(abcdef","i\u0064":5,"cmd":"a\/b","args":{})"),
       5, "a/b"},
      // What JSON.stringify writes for lone surrogates: kept, so that the answer names them.
      {with(kKey + R"(,"id":1,"cmd":"\ud800","args":{})"), 1, "\xED\xA0\x80"},
      {with(kKey + R"(,"id":1,"cmd":"a\udc00\ud800b","args":{})"), 1,
       "a\xED\xB0\x80\xED\xA0\x80"
       "b"},
      {with(kKey + R"(,"id":2,"cmd":"greet","args":{"\ud800":"\udfff"})"), 2, "greet"},
      // Arguments of any depth, and with repeated names: checked as JSON, never needed.
      {with(kKey + R"(,"id":2,"cmd":"greet","args":)" + deep_args(70)), 2, "greet"},
      {with(kKey + R"(,"id":2,"cmd":"greet","args":)" + deep_args(300000)), 2, "greet"},
      {with(kKey + R"(,"id":2,"cmd":"greet","args":{"a":1,"a":2})"), 2, "greet"},
      // The limit itself, also in multi-byte characters.
      {sized_call(kMaxMessageBytes), 3, "greet"},
      {sized_call(kMaxMessageBytes, "\xC3\xA9"), 3, "greet"},
      {sized_call(kMaxMessageBytes, "\xF0\x9F\x98\x80"), 3, "greet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    const ReadMessage read = read_message(c.text, kRight);
    ASSERT_EQ(read.kind, Kind::kCall);
    EXPECT_EQ(read.request.token, kToken);
    EXPECT_EQ(read.request.id, c.id);
    EXPECT_EQ(read.request.command, c.command);
  }
}

// A call with the right key whose token is written `token_literal` (inside the quotes).
std::string wrong_token(std::string_view token_literal) {
  return "\"key\":\"" + kRight.text() + R"(","token":")" + std::string(token_literal) +
         R"(","id":1,"cmd":"greet","args":{})";
}

TEST(BridgeMessageTest, SortsOtherMessagesIntoWrongKeyAndUnreadable) {
  const std::string wrong = "\"key\":\"" + std::string(32, '0') + "\"";
  struct Case {
    std::string text;
    Kind kind;
  };
  const Case cases[] = {
      // Not read at all: longer than the limit, not JSON, not an object.
      {sized_call(kMaxMessageBytes + 1), Kind::kUnreadable},
      {"", Kind::kUnreadable},
      {"not json", Kind::kUnreadable},
      {"null", Kind::kUnreadable},
      {"[]", Kind::kUnreadable},
      {"\"text\"", Kind::kUnreadable},
      {"[" + with(kKey) + "]", Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":{})") + ",", Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":{},)"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":{"a":tru})"), Kind::kUnreadable},
      {with(kKey + ",\"id\":1,\"cmd\":\"\xED\xA0\x80\",\"args\":{}"), Kind::kUnreadable},
      {"\xEF\xBB\xBF" + with(kKey + R"(,"id":1,"cmd":"greet","args":{})"), Kind::kUnreadable},
      // A missing key is a wrong key, and so is one of another type or another value.
      {"{}", Kind::kWrongKey},
      {with(R"("id":1,"cmd":"greet","args":{})"), Kind::kWrongKey},
      {with(R"("key":null,"id":1,"cmd":"greet","args":{})"), Kind::kWrongKey},
      {with(R"("key":1,"id":1,"cmd":"greet","args":{})"), Kind::kWrongKey},
      {with(R"("KEY":")" + kRight.text() + R"(","id":1,"cmd":"greet","args":{})"), Kind::kWrongKey},
      {with(wrong + R"(,"id":1,"cmd":"greet","args":{})"), Kind::kWrongKey},
      {with("\"key\":\"" + kRight.text() + " \"," + R"("id":1,"cmd":"greet","args":{})"),
       Kind::kWrongKey},
      {with("\"key\":\"" + std::string(kMaxMessageBytes / 2, 'a') + "\""), Kind::kWrongKey},
      // The key decides before the rest is looked at.
      {with(wrong + R"(,"id":-1,"cmd":7,"args":[])"), Kind::kWrongKey},
      {with(wrong + R"(,"more":0)"), Kind::kWrongKey},
      // The right key, but not the members of a call: the bridge script never sends these.
      {with(kKey), Kind::kUnreadable},
      {with(kKey + R"(,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet")"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":{},"more":0)"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":"1","cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":["greet"],"args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":null,"args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":[])"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1,"cmd":"greet","args":"{}")"), Kind::kUnreadable},
      {with(kKey + R"(,"id":-1,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1.5,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":1e2,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":9007199254740992,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with(kKey + R"(,"id":99999999999999999999999,"cmd":"greet","args":{})"), Kind::kUnreadable},
      // The document's token: a string of exactly its 32 lower-case hex digits, sent once.
      {with(wrong_token("")), Kind::kUnreadable},
      {with(wrong_token("0123456789abcdef0123456789abcde")), Kind::kUnreadable},
      {with(wrong_token("0123456789abcdef0123456789abcdef0")), Kind::kUnreadable},
      {with(wrong_token("0123456789ABCDEF0123456789abcdef")), Kind::kUnreadable},
      {with(wrong_token("0123456789abcdef0123456789abcdeg")), Kind::kUnreadable},
      {with("\"key\":\"" + kRight.text() + R"(","token":7,"id":1,"cmd":"greet","args":{})"),
       Kind::kUnreadable},
      {with("\"key\":\"" + kRight.text() + R"(","id":1,"cmd":"greet","args":{})"),
       Kind::kUnreadable},
      {with(kKey + "," + kTokenMember + R"(,"id":1,"cmd":"greet","args":{})"), Kind::kUnreadable},
      {with("\"key\":\"" + kRight.text() + R"(","token":")" + std::string(300, '0') +
            R"(","id":1,"cmd":"greet","args":{})"),
       Kind::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    EXPECT_EQ(read_message(c.text, kRight).kind, c.kind);
  }
}

}  // namespace
}  // namespace platform
