#include <gtest/gtest.h>

#include <string>

#include "bridge/json.h"
#include "platform/bridge/bridge.h"

namespace platform {
namespace {

using json::Value;

TEST(BridgeJsonTest, ReadsValuesOfEveryKind) {
  std::optional<Value> value =
      json::parse(R"( {"s":"a\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\ud83d\ude00","n":[0,-0,12,)"
                  R"(-3.25,1e9,2E-3,4.0e+1],"t":true,"f":false,"z":null,"o":{},"e":[]} )");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->kind, Value::Kind::kObject);
  ASSERT_EQ(value->names.size(), 7u);
  ASSERT_EQ(value->items.size(), 7u);
  EXPECT_EQ(value->names[0], "s");
  EXPECT_EQ(value->member("s")->text, "a\"\\/\b\f\n\r\tA\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  const Value& numbers = *value->member("n");
  ASSERT_EQ(numbers.items.size(), 7u);
  const char* tokens[] = {"0", "-0", "12", "-3.25", "1e9", "2E-3", "4.0e+1"};
  for (std::size_t i = 0; i < numbers.items.size(); ++i) {
    EXPECT_EQ(numbers.items[i].kind, Value::Kind::kNumber);
    EXPECT_EQ(numbers.items[i].text, tokens[i]);
  }
  EXPECT_TRUE(value->member("t")->boolean);
  EXPECT_EQ(value->member("f")->kind, Value::Kind::kBool);
  EXPECT_FALSE(value->member("f")->boolean);
  EXPECT_EQ(value->member("z")->kind, Value::Kind::kNull);
  EXPECT_EQ(value->member("o")->kind, Value::Kind::kObject);
  EXPECT_EQ(value->member("e")->kind, Value::Kind::kArray);
  EXPECT_EQ(value->member("missing"), nullptr);
  // Raw UTF-8 passes unchanged.
  EXPECT_EQ(json::parse("\"\xE7\xB1\xB3\xF4\x8F\xBF\xBF\"")->text, "\xE7\xB1\xB3\xF4\x8F\xBF\xBF");
}

TEST(BridgeJsonTest, RejectsWhatIsNotStrictJson) {
  const std::string cases[] = {
      "",
      " ",
      "tru",
      "nul",
      "True",
      "01",
      "-",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "0x10",
      "Infinity",
      "[1,]",
      "[,1]",
      "{\"a\"}",
      "{\"a\":}",
      "{a:1}",
      "{\"a\":1,}",
      "[1 2]",
      "\"\\u12\"",
      "\"\\uZZZZ\"",
      "\"\\ud83d\"",
      "\"\\ude00\"",
      "\"\\ud83d\\u0041\"",
      "\"\\q\"",
      "\"a",
      "\"\t\"",
      std::string("\"\0\"", 3),
      "\"\xF5\x80\x80\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE0\x80\x80\"",
      "\"\x80\"",
      "\"\xE2\x82\"",
      "1 2",
      "[]]",
      "{\"a\":1,\"a\":1}",
      "\f1",
      "\xC2\xA0"
      "1",
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(json::parse(text)) << text;
  }
}

TEST(BridgeJsonTest, KeptDepthChecksDeeperValuesWithoutKeepingThem) {
  EXPECT_FALSE(json::parse(R"({"a":{"b":[1,]}})", 1));
  EXPECT_FALSE(json::parse(R"({"a":{"b":1,"b":2}})", 1));
  std::optional<Value> value = json::parse(R"({"a":{"b":[1,2]},"c":"d"})", 1);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->member("c")->text, "d");
  EXPECT_EQ(value->member("a")->kind, Value::Kind::kObject);
  EXPECT_TRUE(value->member("a")->names.empty());
  EXPECT_TRUE(value->member("a")->items.empty());
  EXPECT_EQ(json::parse(R"({"a":{"b":[1,2]}})")->member("a")->member("b")->items.size(), 2u);
}

TEST(BridgeJsonTest, QuotesTextForJsonInsideScripts) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t\x01\x1f\x7f", R"("\b\f\n\r\t\u0001\u001f)"
                                 "\x7f\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA7", R"("\u2028|\u2029|)"
                                                 "\xE2\x80\xA7\""},
      {"</script>", R"("</script>")"},
      {"\xE9\x9C\xB2\xF0\x9F\x98\x80", "\"\xE9\x9C\xB2\xF0\x9F\x98\x80\""},
      {"a\xFF"
       "b\xC3",
       R"("a\ufffdb\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {std::string("\0", 1), R"("\u0000")"},
  };
  for (const Case& c : cases) {
    const std::string quoted = json_quote(c.text);
    EXPECT_EQ(quoted, c.quoted);
    // What is quoted reads back (invalid bytes as U+FFFD).
    std::optional<Value> back = json::parse(quoted);
    ASSERT_TRUE(back) << quoted;
    if (c.quoted.find("fffd") == std::string::npos) {
      EXPECT_EQ(back->text, c.text);
    }
  }
}

}  // namespace
}  // namespace platform
