/*
 * Table-driven tests for sniff::content_type. Each Case pairs a body with the type it should get,
 * or with no type. expect_cases passes every body through sniff_text, which hands the string's
 * bytes over unchanged. The cases fix which leading bytes name HTML, XML, shell scripts and binary
 * formats. They also fix the near misses that must get no type: openings without a following space
 * or '>', other leading characters, and signatures cut short.
 */
#include "sniff/sniff.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// The chars are reinterpreted as bytes of the same count, so the NUL bytes kept by the s-suffixed
// literals reach the sniffer. An empty body gives an empty span.
std::optional<std::string_view> sniff_text(const std::string& body) {
  return sniff::content_type({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
}

// body is a std::string so that embedded NUL bytes survive; a type of nullopt means the body must
// get no type.
struct Case {
  std::string body;
  std::optional<std::string_view> type;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Prints the body escaped, so a failing case whose body holds control or NUL bytes still shows
    // readably in the trace.
    SCOPED_TRACE(testing::PrintToString(c.body));
    EXPECT_EQ(sniff_text(c.body), c.type);
  }
}

// Leading space, tab, newline, form feed and carriage return may come before an opening. The
// opening must then be followed by ' ' or '>'; end of input does not count.
TEST(Sniff, HtmlOpeningsNeedSpaceOrCloseAfterThem) {
  expect_cases({
      {"<!doctype html>\n<html>", "text/html"},
      {"<!DOCTYPE HTML PUBLIC", "text/html"},
      {" \t\n\f\r<p>text", "text/html"},
      {"<b>", "text/html"},
      {"<Br >", "text/html"},
      {"<a href=x>", "text/html"},
      {"<!-- note -->", "text/html"},
      {"<TITLE>x</TITLE>", "text/html"},
      {"<h1>", "text/html"},
      {"<iframe ", "text/html"},
      {"<!doctype htmlx", std::nullopt},  // the opening must end in ' ' or '>'
      {"<bx>", std::nullopt},
      {"<!---->", std::nullopt},
      {"<p", std::nullopt},               // nothing after the opening
      {"\v<p>", std::nullopt},            // vertical tab is not leading space
      {"\xef\xbb\xbf<p>", std::nullopt},  // nor is a byte order mark
      {"<h2>", std::nullopt},
      {"", std::nullopt},
      {"plain words", std::nullopt},
  });
}

// "<?xml" matches only in lower case, even after leading whitespace, while "#!" matches only at
// the very first byte.
TEST(Sniff, XmlAndShellScriptsComeAfterHtml) {
  expect_cases({
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"\n <?xml ", "text/xml"},
      {"<?XML ", std::nullopt},
      {"#!/bin/sh\necho", "text/x-shellscript"},
      {" #!/bin/sh", std::nullopt},
  });
}

TEST(Sniff, BinarySignatures) {
  // 262 NUL bytes with "ustar" written at offsets 257 to 261, so the body ends exactly where the
  // archive signature does.
  std::string tar(262, '\0');
  tar.replace(257, 5, "ustar");
  expect_cases({
      {"\x89PNG\r\n\x1a\n\0\0"s, "image/png"},
      {"\xff\xd8\xff\xe0", "image/jpeg"},
      {"GIF89a", "image/gif"},
      {"RIFF\x10\x20\x30\x40WEBPVP8 ", "image/webp"},
      {"RIFF\x10\x20\x30\x40WAVEfmt ", "audio/wav"},
      {"RIFF\x10\x20\x30\x40"
       "AVI LIST",
       "video/x-msvideo"},
      {"RIFF\x10\x20\x30\x40XXXX", std::nullopt},
      {"\0\0\1\0\1\0"s, "image/vnd.microsoft.icon"},
      {"\0\0\0\x1c"
       "ftypavif"s,
       "image/avif"},
      {"\0\0\0\x1c"
       "ftypM4A "s,
       "audio/mp4"},
      {"\0\0\0\x18"
       "ftypisom"s,
       "video/mp4"},
      {"ID3\x04", "audio/mpeg"},
      {"OggS\0"s, "audio/ogg"},
      {"\x1a\x45\xdf\xa3", "video/webm"},
      {"wOF2", "font/woff2"},
      {"\0\1\0\0\0\x10"s, "font/ttf"},
      {"PK\x03\x04", "application/zip"},
      {"\x1f\x8b\x08\0"s, "application/gzip"},
      {tar, "application/x-tar"},
      {"%PDF-1.7", "application/pdf"},
      {"{\\rtf1", "application/rtf"},
      {"MZ\x90\0"s, "application/vnd.microsoft.portable-executable"},
      {"\x7f"
       "ELF\x02",
       "application/x-elf"},
      {"\0asm\1\0\0\0"s, "application/wasm"},
      {"\x89PNG", std::nullopt},  // a signature cut short does not match
  });
}

}  // namespace
