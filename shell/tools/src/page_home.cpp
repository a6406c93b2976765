/*
 * Replaces the string literal of the page's single HOME assignment with the given home. set_home
 * first validates the home, then scans every occurrence of HOME. It keeps those that
 * assigned_literal accepts as an assignment to a one-line quoted literal, and splices the home in
 * between that literal's quotes.
 */
#include "page_home.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace lumeta::tools {
namespace {

constexpr std::string_view kName = "HOME";

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

struct Literal {
  std::size_t begin;  // first byte inside the quotes
  std::size_t end;    // the closing quote
};

// The string literal assigned to the HOME at `at`, if `at` starts such an assignment.
std::optional<Literal> assigned_literal(std::string_view page, std::size_t at) {
  // Rejects HOME inside a longer name such as MYHOME. A following character other than a blank or
  // '=' fails the '=' test below.
  if (at > 0 && is_identifier_char(page[at - 1])) return std::nullopt;
  std::size_t i = skip_blanks(page, at + kName.size());
  if (i >= page.size() || page[i] != '=') return std::nullopt;
  if (i + 1 < page.size() && page[i + 1] == '=') return std::nullopt;  // a comparison
  i = skip_blanks(page, i + 1);
  if (i >= page.size() || page[i] != '"') return std::nullopt;
  const std::size_t begin = ++i;
  for (; i < page.size() && page[i] != '\n'; ++i) {
    // A backslash skips the next byte, so an escaped quote does not end the literal. Reaching a
    // line end or the end of the page gives no literal.
    if (page[i] == '\\') {
      ++i;
    } else if (page[i] == '"') {
      return Literal{begin, i};
    }
  }
  return std::nullopt;
}

void check_home(std::string_view home) {
  for (char c : home) {
    // Where char is signed, bytes from 0x80 up are negative and are caught by c <= ' '; otherwise
    // c >= 0x7f catches them.
    if (c <= ' ' || c >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>') {
      throw std::invalid_argument("the online home \"" + std::string(home) +
                                  "\" holds a character that cannot stand in the page");
    }
  }
}

}  // namespace

std::string set_home(std::string_view page, std::string_view home) {
  check_home(home);
  std::vector<Literal> found;
  for (std::size_t at = page.find(kName); at != std::string_view::npos;
       at = page.find(kName, at + 1)) {
    if (auto literal = assigned_literal(page, at)) found.push_back(*literal);
  }
  if (found.size() != 1) {
    throw std::invalid_argument("the page must hold exactly one HOME = \"...\" assignment; found " +
                                std::to_string(found.size()));
  }
  // Example: for HOME = "x"; the result keeps everything up to and including the opening quote,
  // then the home, then the page from the closing quote on.
  std::string result(page.substr(0, found[0].begin));
  result += home;
  result += page.substr(found[0].end);
  return result;
}

}  // namespace lumeta::tools
