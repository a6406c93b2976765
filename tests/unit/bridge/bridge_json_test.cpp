/*
 * Tests the JSON helpers behind the bridge. check accepts only strict JSON, at any depth. When the
 * top level is an object, check also keeps the raw name and value text of its first members.
 * read_string decodes one whole string literal and keeps lone surrogates, while json_quote writes
 * text back as a literal that is fit for an answer script.
 */
#include <gtest/gtest.h>

#include <string>

#include "json.h"
#include "platform/bridge/answer.h"

namespace platform {
namespace {

// Alternates arrays and objects, starting with "[" at even depths; for example, nested(3) gives
// [{"a":[0]}].
std::string nested(std::size_t depth, std::string_view inner = "0") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"a\":" : "[";
  text += inner;
  for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

// nested(200000, "null") shows that check sets no depth limit, at least up to that depth.
TEST(BridgeJsonTest, ChecksJsonOfEveryKindAndAnyDepth) {
  const std::string cases[] = {
      R"( {"s":"a\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\ud83d\ude00","n":[0,-0,12,)"
      R"(-3.25,1e9,2E-3,4.0e+1],"t":true,"f":false,"z":null,"o":{},"e":[]} )",
      "\"\xE7\xB1\xB3\xF4\x8F\xBF\xBF\"",
      "0",
      "[]",
      " \t\r\n{ \"a\" : [ 1 , { } ] }\n",
      // Escaped surrogates need not pair up: JSON.stringify writes lone ones this way.
      R"("\ud800")",
      R"("\udc00\ud800")",
      R"("\ud83d\u0041")",
      R"({"\udfff":"x\ud800"})",
      // Duplicate names are JSON, too.
      R"({"a":1,"a":2})",
      nested(70),
      nested(200000, "null"),
  };
  for (const std::string& text : cases) {
    EXPECT_TRUE(json::check(text)) << text.substr(0, 80);
  }
}

// The cases cover truncated literals, malformed numbers, stray or missing commas, mismatched
// brackets, bad escapes, raw control characters, invalid UTF-8 and trailing data. They also cover
// whitespace JSON does not allow (form feed, U+00A0, a byte-order mark) and very deep texts broken
// at either end.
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
      "{,}",
      "{\"a\":1 \"b\":2}",
      "[1 2]",
      "[}",
      "{]",
      "[1}",
      "{\"a\":1]",
      "[{\"a\":[1}]}",
      "[[]",
      "[]]",
      "{\"a\":[}]",
      "\"\\u12\"",
      "\"\\uZZZZ\"",
      "\"\\q\"",
      "\"a",
      "\"\t\"",
      std::string("\"\0\"", 3),
      "\"\xF5\x80\x80\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE0\x80\x80\"",
      "\"\x80\"",
      "\"\xE2\x82\"",
      "\"\xED\xA0\x80\"",
      "1 2",
      "\f1",
      "\xC2\xA0"
      "1",
      "\xEF\xBB\xBF{}",
      nested(100000).substr(1),
      nested(100000) + "]",
      nested(100000, "nul"),
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(json::check(text)) << text.substr(0, 80);
  }
}

// Names keep their quotes, and values keep their raw text with the surrounding whitespace trimmed.
TEST(BridgeJsonTest, KeepsTheOuterObjectsFirstMembers) {
  std::optional<json::Document> document =
      json::check(R"( { "k" : "v" , "deep":{"x":[1,{"y":2}]},"e":[] ,"n":-1.5e3} )");
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->object);
  ASSERT_EQ(document->member_count, 4u);
  const std::pair<std::string_view, std::string_view> expected[] = {
      {R"("k")", R"("v")"},
      {R"("deep")", R"({"x":[1,{"y":2}]})"},
      {R"("e")", "[]"},
      {R"("n")", "-1.5e3"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(document->members[i].name, expected[i].first);
    EXPECT_EQ(document->members[i].value, expected[i].second);
  }
  // A top-level array gives no members, even when it contains an object.
  EXPECT_FALSE(json::check("[{\"a\":1}]")->object);
  EXPECT_TRUE(json::check("[{\"a\":1}]")->members.empty());
  // Members past the first few are counted, not kept.
  std::string many = "{";
  for (int i = 0; i < 20; ++i) many += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  many.back() = '}';
  document = json::check(many);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->member_count, 20u);
  // m0 to m7 are kept and the rest are only counted, so kMaxKeptMembers is 8 here.
  ASSERT_EQ(document->members.size(), json::kMaxKeptMembers);
  EXPECT_EQ(document->members.back().name, "\"m7\"");
  EXPECT_EQ(document->members.back().value, "7");
}

TEST(BridgeJsonTest, ReadsStringsKeepingLoneSurrogates) {
  struct Case {
    std::string literal;
    std::string text;
  };
  const Case cases[] = {
      {R"("")", ""},
      {R"("a\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac")", "a\"\\/\b\f\n\r\tA\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {"\"\xE9\x9C\xB2\"", "\xE9\x9C\xB2"},
      {R"("\u0000")", std::string("\0", 1)},
      // Lone surrogates in their three-byte form.
      {R"("\ud800")", "\xED\xA0\x80"},
      {R"("\udfff")", "\xED\xBF\xBF"},
      {R"("x\udc00\ud800y")", "x\xED\xB0\x80\xED\xA0\x80y"},
      {R"("\ud83d\u0041")",
       "\xED\xA0\xBD"
       "A"},
      {R"("\ud83d\ud83d\ude00")", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      {"\"\\ud83d\xC3\xA9\"", "\xED\xA0\xBD\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::read_string(c.literal), c.text) << c.literal;
  }
  // read_string takes exactly one string literal: no trailing space, no bad or short escape,
  // nothing that is not a string.
  for (const char* wrong : {"", "\"", "\"a\" ", "a", "\"\\x\"", "\"\\u00\"", "1"}) {
    EXPECT_FALSE(json::read_string(wrong)) << wrong;
  }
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
      {std::string("\0", 1), R"("\u0000")"},
      // Lone surrogates come back as the escapes that they were sent as.
      {"\xED\xA0\x80", R"("\ud800")"},
      {"a\xED\xBF\xBF"
       "b\xED\xB0\x80",
       R"("a\udfffb\udc00")"},
      // Other invalid UTF-8 becomes U+FFFD.
      {"a\xFF"
       "b\xC3",
       R"("a\ufffdb\ufffd")"},
      {"\xED\xA0", R"("\ufffd\ufffd")"},
      {"\xED\x9F\x3F", R"("\ufffd\ufffd?")"},
  };
  for (const Case& c : cases) {
    const std::string quoted = json_quote(c.text);
    EXPECT_EQ(quoted, c.quoted);
    // What is quoted reads back (invalid bytes as U+FFFD).
    std::optional<std::string> back = json::read_string(quoted);
    ASSERT_TRUE(back) << quoted;
    // Text with invalid bytes cannot come back unchanged, so for those cases only the read is
    // required.
    if (c.quoted.find("fffd") == std::string::npos) {
      EXPECT_EQ(*back, c.text);
    }
  }
}

}  // namespace
}  // namespace platform
