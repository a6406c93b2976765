/*
 * Checks hex_code, which formats a 32-bit code as "0x" and eight upper-case hex digits, and
 * hresult_description, which joins the system message for an HRESULT with that code or gives the
 * code alone.
 */
#include "platform/os/wide_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform::win {
namespace {

TEST(HexCode, EightUpperCaseDigitsAfterTheirPrefix) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  for (const Case& c : {Case{0, "0x00000000"}, Case{0x2, "0x00000002"},
                        Case{0x8007000E, "0x8007000E"}, Case{0x0ABCDEF0, "0x0ABCDEF0"},
                        Case{0xC0000409, "0xC0000409"}, Case{0xFFFFFFFF, "0xFFFFFFFF"}}) {
    EXPECT_EQ(hex_code(c.code), c.text);
  }
}

TEST(HresultDescription, TheSystemsMessageWithItsCodeOrTheCodeAlone) {
  // A code the system has no message for gives only "error" and its hex code.
  EXPECT_EQ(hresult_description(HRESULT(0xA00ABCDE)), "error 0xA00ABCDE");
  const std::string known = hresult_description(E_OUTOFMEMORY);
  EXPECT_EQ(known, system_message(E_OUTOFMEMORY) + " (0x8007000E)");
  // The message part must be non-empty, so the equality above cannot pass on an empty system
  // message.
  EXPECT_GT(known.size(), std::string(" (0x8007000E)").size());
}

}  // namespace
}  // namespace platform::win
