/*
 * Names a body's type by trying each binary signature in table order. It then skips leading
 * whitespace and tries case-folded HTML openings and an exact "<?xml", and last a "#!" at the very
 * start. The first test that fits decides, and an empty body matches none and yields no type.
 */
#include "sniff/sniff.h"

#include <array>
#include <cstddef>

#include "signatures.h"

namespace sniff {
namespace {

bool matches(std::span<const std::uint8_t> body, const Signature& s) {
  // Written as two tests so that offset plus pattern length is never formed. A 100-byte body fails
  // the tar entry at offset 257 in the first test.
  if (body.size() < s.offset || body.size() - s.offset < s.pattern.size()) return false;
  for (std::size_t i = 0; i < s.pattern.size(); ++i) {
    const auto mask = s.mask.empty() ? std::uint8_t{0xff} : static_cast<std::uint8_t>(s.mask[i]);
    if ((body[s.offset + i] & mask) != static_cast<std::uint8_t>(s.pattern[i])) return false;
  }
  return true;
}

bool is_leading_space(std::uint8_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

std::uint8_t to_upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

enum class Case { kExact, kFolded };

// Whether `text` stands at `at`; with kFolded, `text` is upper case and the body's letters are
// compared without regard to case.
bool starts_with(std::span<const std::uint8_t> body, std::size_t at, std::string_view text,
                 Case compare) {
  // Callers pass an at no larger than the body's size, so the subtraction cannot wrap.
  if (body.size() - at < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = compare == Case::kFolded ? to_upper(body[at + i]) : body[at + i];
    if (c != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

// Upper case because only the body is folded. A match needs a space or '>' after the opening, so
// "<A" does not take "<ABBR>", and "<B" yields to "<BODY" on "<BODY>".
constexpr std::array<std::string_view, 17> kHtmlOpenings{"<!DOCTYPE HTML",
                                                         "<HTML",
                                                         "<HEAD",
                                                         "<SCRIPT",
                                                         "<IFRAME",
                                                         "<H1",
                                                         "<DIV",
                                                         "<FONT",
                                                         "<TABLE",
                                                         "<A",
                                                         "<STYLE",
                                                         "<TITLE",
                                                         "<B",
                                                         "<BODY",
                                                         "<BR",
                                                         "<P",
                                                         "<!--"};

bool is_html(std::span<const std::uint8_t> body, std::size_t at) {
  for (std::string_view opening : kHtmlOpenings) {
    if (!starts_with(body, at, opening, Case::kFolded)) continue;
    const std::size_t next = at + opening.size();
    // An opening at the very end, or one followed by a tab or newline, does not count, so "<html"
    // alone and "<html\n" are not HTML.
    if (next < body.size() && (body[next] == ' ' || body[next] == '>')) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> content_type(std::span<const std::uint8_t> body) {
  for (const Signature& signature : binary_signatures()) {
    if (matches(body, signature)) return signature.type;
  }
  std::size_t at = 0;
  while (at < body.size() && is_leading_space(body[at])) ++at;
  if (is_html(body, at)) return "text/html";
  // Case matters here, so "<?XML" does not match.
  if (starts_with(body, at, "<?xml", Case::kExact)) return "text/xml";
  // Tested at offset 0, so whitespace before "#!" defeats it.
  if (starts_with(body, 0, "#!", Case::kExact)) return "text/x-shellscript";
  return std::nullopt;
}

}  // namespace sniff
