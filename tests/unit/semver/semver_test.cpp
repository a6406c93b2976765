/*
 * Checks semver::parse, which returns either a Version of major, minor, patch, pre-release and
 * build, or an Error holding a description, a kind and the Part where parsing stopped. Accepted
 * inputs cover each number's full 64-bit range, hyphens inside identifiers, and leading zeros
 * where they are allowed. Rejected inputs pin the exact description text, including one-based byte
 * positions, the choice between "after" and "while parsing", and hex escapes for bytes that are
 * not shown as characters.
 */
#include "semver/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

namespace {

using semver::ErrorKind;
using semver::Part;

// An input paired with the Version it must parse to, compared field by field with ==.
struct Good {
  std::string_view text;
  semver::Version expected;
};

TEST(SemverParse, AcceptsValidVersions) {
  // 18446744073709551615 is the largest 64-bit value and is accepted. The 23-digit pre-release
  // identifier is kept as text, so it cannot overflow. Leading zeros pass in "0A", "00a" and build
  // metadata such as "001", because the leading-zero rule applies only to numeric pre-release
  // identifiers.
  const Good cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha.1+build.007", {1, 2, 3, "alpha.1", "build.007"}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
      {"0.18446744073709551615.18446744073709551615",
       {0, 18446744073709551615u, 18446744073709551615u, "", ""}},
      {"1.0.0-0A", {1, 0, 0, "0A", ""}},
      {"1.0.0-0", {1, 0, 0, "0", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0-00a.0.10", {1, 0, 0, "00a.0.10", ""}},
      {"1.0.0+001.-", {1, 0, 0, "", "001.-"}},
      {"1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, "rc.1", "exp.sha.5114f85"}},
      {"1.0.0-99999999999999999999999", {1, 0, 0, "99999999999999999999999", ""}},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = semver::parse(c.text);
    // The streamed message is evaluated only when the assertion fails, so std::get on the Error
    // branch runs only when an Error is present.
    ASSERT_TRUE(std::holds_alternative<semver::Version>(result))
        << std::get<semver::Error>(result).description;
    EXPECT_EQ(std::get<semver::Version>(result), c.expected);
  }
}

// An input that must fail, together with its exact description, kind and the Part that was being
// parsed.
struct Bad {
  std::string_view text;
  std::string_view description;
  ErrorKind kind;
  Part part;
};

TEST(SemverParse, RejectsInvalidVersionsWithDescription) {
  using enum ErrorKind;
  // Positions are one-based byte offsets: in "1x.0.0" the 'x' is byte 2. In "1.0.0+b-露" eight
  // ASCII bytes come first, so the character starts at byte 9 and is shown whole. A bad character
  // right after a complete number reports "after" that number, while one where a number or
  // identifier should begin reports "while parsing". A missing dot reports the end of input in the
  // next part, so "1" fails in the minor number.
  const Bad cases[] = {
      {"", "empty string, expected a semver version", kEmpty, Part::kMajor},
      {"1", "unexpected end of input while parsing minor version number", kUnexpectedEnd,
       Part::kMinor},
      {"1.", "unexpected end of input while parsing minor version number", kUnexpectedEnd,
       Part::kMinor},
      {"1.0", "unexpected end of input while parsing patch version number", kUnexpectedEnd,
       Part::kPatch},
      {"1.0.", "unexpected end of input while parsing patch version number", kUnexpectedEnd,
       Part::kPatch},
      {"01.0.0", "invalid leading zero in major version number", kLeadingZero, Part::kMajor},
      {"1.00.0", "invalid leading zero in minor version number", kLeadingZero, Part::kMinor},
      {"1.0.01", "invalid leading zero in patch version number", kLeadingZero, Part::kPatch},
      {"1.0.0-", "empty identifier segment in pre-release identifier", kEmptyIdentifier,
       Part::kPreRelease},
      {"1.0.0-+b", "empty identifier segment in pre-release identifier", kEmptyIdentifier,
       Part::kPreRelease},
      {"1.0.0-a.", "empty identifier segment in pre-release identifier", kEmptyIdentifier,
       Part::kPreRelease},
      {"1.0.0-a..b", "empty identifier segment in pre-release identifier", kEmptyIdentifier,
       Part::kPreRelease},
      {"1.0.0-01", "invalid leading zero in pre-release identifier", kLeadingZero,
       Part::kPreRelease},
      {"1.0.0-a.00", "invalid leading zero in pre-release identifier", kLeadingZero,
       Part::kPreRelease},
      {"1.0.0+", "empty identifier segment in build metadata", kEmptyIdentifier, Part::kBuild},
      {"1.0.0+a..b", "empty identifier segment in build metadata", kEmptyIdentifier, Part::kBuild},
      {"1.0.0 ", "unexpected character ' ' at position 6 after patch version number",
       kUnexpectedCharacter, Part::kPatch},
      {"1x.0.0", "unexpected character 'x' at position 2 after major version number",
       kUnexpectedCharacter, Part::kMajor},
      {"1.x.0", "unexpected character 'x' at position 3 while parsing minor version number",
       kUnexpectedCharacter, Part::kMinor},
      {"1.0.-1", "unexpected character '-' at position 5 while parsing patch version number",
       kUnexpectedCharacter, Part::kPatch},
      {"v1.0.0", "unexpected character 'v' at position 1 while parsing major version number",
       kUnexpectedCharacter, Part::kMajor},
      {"1.0.0-ä", "unexpected character 'ä' at position 7 while parsing pre-release identifier",
       kUnexpectedCharacter, Part::kPreRelease},
      {"1.0.0-a_b", "unexpected character '_' at position 8 while parsing pre-release identifier",
       kUnexpectedCharacter, Part::kPreRelease},
      {"1.0.0+a+b", "unexpected character '+' at position 8 while parsing build metadata",
       kUnexpectedCharacter, Part::kBuild},
      {"1.0.0+b-露", "unexpected character '露' at position 9 while parsing build metadata",
       kUnexpectedCharacter, Part::kBuild},
      {"18446744073709551616.0.0",
       "value of major version number exceeds the largest 64-bit number", kOverflow, Part::kMajor},
      {"0.0.99999999999999999999",
       "value of patch version number exceeds the largest 64-bit number", kOverflow, Part::kPatch},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = semver::parse(c.text);
    ASSERT_TRUE(std::holds_alternative<semver::Error>(result));
    const auto& error = std::get<semver::Error>(result);
    EXPECT_EQ(error.description, c.description);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.part, c.part);
  }
}

// Bytes that cannot be shown as they are appear as \xNN, so a description is always printable
// UTF-8 and never carries a stray control or broken byte.
TEST(SemverParse, NamesUnprintableCharactersAsHexEscapes) {
  // The explicit length keeps the NUL byte, which a plain literal would cut off. A newline is
  // escaped as upper-case "\x0A". Where bytes do not form a character that can be shown, only the
  // first byte is named and its position reported, as with the lone "\xC3" and the first byte of
  // the last input.
  const std::pair<std::string, std::string_view> cases[] = {
      {std::string("1.0.0\0", 6),
       "unexpected character '\\x00' at position 6 after patch version number"},
      {"1.0.0-a\n",
       "unexpected character '\\x0A' at position 8 while parsing pre-release identifier"},
      {"1.0.0+\xC3", "unexpected character '\\xC3' at position 7 while parsing build metadata"},
      {"\xED\xA0\x80.0.0",
       "unexpected character '\\xED' at position 1 while parsing major version number"},
  };
  for (const auto& [text, description] : cases) {
    const auto result = semver::parse(text);
    ASSERT_TRUE(std::holds_alternative<semver::Error>(result)) << description;
    EXPECT_EQ(std::get<semver::Error>(result).description, description);
  }
}

}  // namespace
