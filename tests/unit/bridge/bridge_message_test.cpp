#include <gtest/gtest.h>

#include <string>

#include "platform/bridge/bridge.h"

namespace platform {
namespace {

const std::string kKey(32, 'a');

std::string with(std::string_view members) {
  return "{" + std::string(members) + "}";
}

TEST(BridgeMessageTest, ReadsAWellFormedCall) {
  const std::string text =
      " {\"args\":{\"a\":[true,false,null,-1.5e3,\"\\u00e9\"]},\"cmd\":\"plugin:"
      "app|version\",\"id\":9007199254740991,\"key\":\"" +
      kKey + "\"}\r\n";
  std::optional<InvokeRequest> request = parse_invoke_message(text);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, kKey);
  EXPECT_EQ(request->id, 9007199254740991u);
  EXPECT_EQ(request->command, "plugin:app|version");
}

TEST(BridgeMessageTest, DropsMalformedMessagesWithoutAnswer) {
  const std::string key = "\"key\":\"" + kKey + "\"";
  const std::string deep_args = std::string(70, '[') + std::string(70, ']');
  const std::string padding(kMaxMessageBytes, ' ');
  const std::string cases[] = {
      "",
      "not json",
      "null",
      "[]",
      "\"text\"",
      with(key + R"(,"id":1,"cmd":"greet","args":{})") + ",",
      with(key + R"(,"id":1,"cmd":"greet","args":{},)"),
      with(key + R"(,"id":1,"cmd":"greet","args":{})") + "{}",
      // missing members
      with(R"("id":1,"cmd":"greet","args":{})"),
      with(key + R"(,"cmd":"greet","args":{})"),
      with(key + R"(,"id":1,"args":{})"),
      with(key + R"(,"id":1,"cmd":"greet")"),
      // unknown or repeated members
      with(key + R"(,"id":1,"cmd":"greet","args":{},"more":0)"),
      with(key + R"(,"id":1,"cmd":"greet","cmd":"greet","args":{})"),
      with(key + R"(,"id":1,"cmd":"greet","args":{"a":1,"a":2})"),
      // wrong types
      with(R"("key":1,"id":1,"cmd":"greet","args":{})"),
      with(key + R"(,"id":"1","cmd":"greet","args":{})"),
      with(key + R"(,"id":1,"cmd":["greet"],"args":{})"),
      with(key + R"(,"id":1,"cmd":null,"args":{})"),
      with(key + R"(,"id":1,"cmd":"greet","args":[])"),
      with(key + R"(,"id":1,"cmd":"greet","args":"{}")"),
      // call numbers that are not exact non-negative integers
      with(key + R"(,"id":-1,"cmd":"greet","args":{})"),
      with(key + R"(,"id":1.5,"cmd":"greet","args":{})"),
      with(key + R"(,"id":1e2,"cmd":"greet","args":{})"),
      with(key + R"(,"id":9007199254740992,"cmd":"greet","args":{})"),
      with(key + R"(,"id":99999999999999999999999,"cmd":"greet","args":{})"),
      with(key + R"(,"id":01,"cmd":"greet","args":{})"),
      // not JSON inside the members
      with(key + R"(,"id":1,"cmd":"gr)"
                 "\n"
                 R"(eet","args":{})"),
      with(key + R"(,"id":1,"cmd":"\x41","args":{})"),
      with(key + R"(,"id":1,"cmd":"\ud800","args":{})"),
      with(key + R"(,"id":1,"cmd":"\udc00\ud800","args":{})"),
      with(key + ",\"id\":1,\"cmd\":\"\xC3\x28\",\"args\":{}"),
      with(key + ",\"id\":1,\"cmd\":\"\xED\xA0\x80\",\"args\":{}"),
      with(key + ",\"id\":1,\"cmd\":\"\xC0\xAF\",\"args\":{}"),
      with(key + R"(,"id":1,"cmd":"greet","args":{"a":tru})"),
      with(key + R"(,"id":1,"cmd":"greet","args":{"a":NaN})"),
      with(key + R"(,"id":1,"cmd":"greet","args":{'a':1})"),
      "\xEF\xBB\xBF" + with(key + R"(,"id":1,"cmd":"greet","args":{})"),
      // nested past the reader's limit
      with(key + R"(,"id":1,"cmd":"greet","args":{"a":)" + deep_args + "}"),
      // oversized, though well formed
      with(key + R"(,"id":1,"cmd":"greet","args":{})") + padding,
  };
  const InvokeKey right = InvokeKey::from_bytes({});
  CommandAuthority authority(build_permission_catalog(), PermissionSet{});
  CommandBridge bridge(right, authority, "lumeta://localhost");
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 120));
    EXPECT_FALSE(parse_invoke_message(text));
    // The same shapes with the right key: still nothing, and no line on standard error.
    std::string keyed = text;
    if (auto at = keyed.find(kKey); at != std::string::npos)
      keyed.replace(at, kKey.size(), right.text());
    BridgeOutcome outcome = bridge.process_message(keyed, {"main", "main", "lumeta://localhost/"});
    EXPECT_FALSE(outcome.answer_script);
    EXPECT_FALSE(outcome.log_line);
  }
}

TEST(BridgeMessageTest, AcceptsTheLimitsThemselves) {
  const std::string head = R"({"key":")" + kKey + R"(","id":0,"cmd":"greet","args":{"a":)";
  const std::string nested = std::string(62, '[') + std::string(62, ']');  // depth 64 in all
  EXPECT_TRUE(parse_invoke_message(head + nested + "}}"));
  EXPECT_FALSE(parse_invoke_message(head + "[" + nested + "]}}"));
  std::string sized = head + "0}}";
  sized.append(kMaxMessageBytes - sized.size(), ' ');
  EXPECT_TRUE(parse_invoke_message(sized));
  EXPECT_FALSE(parse_invoke_message(sized + " "));
}

}  // namespace
}  // namespace platform
