/*
 * Tests InvokeKey's text form, its freshness across generated keys, and matches(): the text is the
 * key's bytes as lower-case hex, 64 generated keys give 64 different texts, and matches accepts
 * only the exact text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/bridge/invoke_key.h"

namespace platform {
namespace {

bool lower_hex(const std::string& text) {
  // Checks only the characters, so an empty string passes; length is checked separately.
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(InvokeKeyTest, TextIsThirtyTwoLowerHexDigitsOfTheBytes) {
  const InvokeKey key = InvokeKey::from_bytes({0x00, 0x01, 0x7f, 0x80, 0xff, 0x10, 0xab, 0xcd, 0xef,
                                               0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde});
  // Each byte becomes two digits with its leading zero kept, so 0x00 gives "00" and 0x7f gives
  // "7f", in byte order.
  EXPECT_EQ(key.text(), "00017f80ff10abcdef123456789abcde");
}

TEST(InvokeKeyTest, GeneratedKeysAreFreshEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const InvokeKey key = InvokeKey::generate();
    EXPECT_EQ(key.text().size(), 2 * InvokeKey::kBytes);
    EXPECT_TRUE(lower_hex(key.text())) << key.text();
    seen.insert(key.text());
  }
  // The set keeps one copy of each text, so any repeat among the 64 keys makes its size smaller.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(InvokeKeyTest, MatchesOnlyItsOwnText) {
  const InvokeKey key = InvokeKey::generate();
  std::string text = key.text();
  EXPECT_TRUE(key.matches(text));
  EXPECT_FALSE(key.matches(""));
  EXPECT_FALSE(key.matches(text.substr(0, 31)));
  EXPECT_FALSE(key.matches(text + "0"));
  // Changes the first, a middle and the last digit; the swap between '0' and '1' always changes
  // the character.
  for (std::size_t i : {std::size_t{0}, std::size_t{15}, std::size_t{31}}) {
    std::string changed = text;
    changed[i] = changed[i] == '0' ? '1' : '0';
    EXPECT_FALSE(key.matches(changed));
  }
}

}  // namespace
}  // namespace platform
