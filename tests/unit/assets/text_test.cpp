#include "text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kReplacement = "\xef\xbf\xbd";

std::string replaced(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kReplacement;
  return out;
}

struct Piece {
  std::string bytes;
  std::string lossy;  // the bytes as lossy UTF-8
};

// Each piece is tried at every position of the first blocks of eight and sixteen bytes, with
// ASCII before it and a tail of several lengths after it: in a whole block, across a block's
// edge, and in the bytes after the last whole block.
TEST(Utf8Lossy, SequencesAtEveryPositionOfABlock) {
  const std::vector<Piece> pieces = {
      {"\xff", replaced(1)},                     // never in UTF-8
      {"\x80", replaced(1)},                     // a continuation byte alone
      {"\xc3\xa9", "\xc3\xa9"},                  // two bytes
      {"\xc0\xaf", replaced(2)},                 // overlong two bytes
      {"\xe4\xbd\xa0", "\xe4\xbd\xa0"},          // three bytes
      {"\xe0\xa0\x80", "\xe0\xa0\x80"},          // the least that E0 leads
      {"\xe0\x9f\xbf", replaced(3)},             // overlong three bytes
      {"\xed\x9f\xbf", "\xed\x9f\xbf"},          // the last before the surrogates
      {"\xed\xa0\x80", replaced(3)},             // a surrogate
      {"\xef\xbf\xbf", "\xef\xbf\xbf"},          // the last of three bytes
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes led by F0
      {"\xf0\x8f\xbf\xbf", replaced(4)},         // overlong four bytes
      {"\xf3\xbf\xbf\xbf", "\xf3\xbf\xbf\xbf"},  // four bytes
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF
      {"\xf4\x90\x80\x80", replaced(4)},         // past U+10FFFF
      {"\xf5\x80", replaced(2)},                 // never a lead
      {"\xe4\xbd", replaced(1)},      // cut short: one replacement for the lead and its byte
      {"\xf0\x9f\x98", replaced(1)},  // cut short
      {"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96", "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96"},  // a run
      {"\xe4\xbd\xa0\xff\xe5\xa5\xbd", "\xe4\xbd\xa0" + replaced(1) + "\xe5\xa5\xbd"},
      {"\xe4\xbd\xa0\xe5\xa5", "\xe4\xbd\xa0" + replaced(1)},  // a run whose last is cut short
  };
  for (const Piece& piece : pieces) {
    for (std::size_t before = 0; before <= 33; ++before) {
      for (std::size_t after : {0, 1, 2, 3, 7, 8, 20}) {
        const std::string input = std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        const std::string expected =
            std::string(before, 'a') + piece.lossy + std::string(after, 'z');
        const std::string where = testing::PrintToString(piece.bytes) + " after " +
                                  std::to_string(before) + ", before " + std::to_string(after);
        EXPECT_EQ(platform::utf8_lossy(input), expected) << where;
        std::vector<std::uint8_t> bytes(input.begin(), input.end());
        platform::make_utf8_lossy(bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << where;
      }
    }
  }
}

TEST(Utf8Lossy, ValidTextIsLeftInPlace) {
  for (const std::string text : {"", "a", "plain ASCII text longer than sixteen bytes",
                                 "\xe9\x9c\xb2\xe7\xb1\xb3\xe5\xa1\x94 \xf0\x9f\x98\x80"}) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::uint8_t* const data = bytes.data();
    platform::make_utf8_lossy(bytes);
    EXPECT_EQ(bytes.data(), data);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
  }
}

}  // namespace
