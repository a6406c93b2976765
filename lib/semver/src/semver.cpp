/*
 * Parses a semantic version text in one left-to-right pass. parse builds a Parser over the
 * borrowed view. run calls number and dot in turn for the three numbers, then identifiers for an
 * optional pre-release after '-' and build metadata after '+', and each step advances the shared
 * cursor pos_. The first failing step returns its Error at once, so only the earliest problem is
 * reported and the partly filled Version is dropped.
 */
#include "semver/semver.h"

#include <cstddef>
#include <optional>
#include <string>

namespace semver {
namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::string_view part_name(Part part) {
  switch (part) {
    case Part::kMajor:
      return "major version number";
    case Part::kMinor:
      return "minor version number";
    case Part::kPatch:
      return "patch version number";
    case Part::kPreRelease:
      return "pre-release identifier";
    case Part::kBuild:
      return "build metadata";
  }
  // Reached only for a Part value outside the five enumerators.
  return "version";
}

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t value = 0;
  // Leads C0 and C1 could only start overlong two-byte forms, and stray continuation bytes and
  // leads above F4 take the else branch and yield 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the view is rejected before the loop reads it.
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF. E0 80 80 decodes to 0, which is
  // below 0x800, so it yields 0.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

// The character at the start of `rest` as it should appear between quotes in a description:
// printable ASCII and well-formed UTF-8 as they are, anything else as \xNN.
std::string quoted_character(std::string_view rest) {
  const auto byte = static_cast<unsigned char>(rest[0]);
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, rest[0]);
  if (const std::size_t length = utf8_sequence_length(rest); length != 0) {
    return std::string(rest.substr(0, length));
  }
  // A lone 0x80 or a newline becomes \x80 or \x0A in upper-case hex.
  constexpr char kHex[] = "0123456789ABCDEF";
  return std::string{'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::variant<Version, Error> run() {
    if (text_.empty()) {
      return Error{"empty string, expected a semver version", ErrorKind::kEmpty, Part::kMajor};
    }
    Version version;
    if (auto error = number(Part::kMajor, version.major)) return *error;
    if (auto error = dot(Part::kMajor, Part::kMinor)) return *error;
    if (auto error = number(Part::kMinor, version.minor)) return *error;
    if (auto error = dot(Part::kMinor, Part::kPatch)) return *error;
    if (auto error = number(Part::kPatch, version.patch)) return *error;
    if (at('-')) {
      ++pos_;
      if (auto error = identifiers(Part::kPreRelease, version.pre)) return *error;
    }
    if (at('+')) {
      ++pos_;
      if (auto error = identifiers(Part::kBuild, version.build)) return *error;
    }
    if (pos_ < text_.size()) return unexpected_character(Part::kPatch, "after");
    return version;
  }

 private:
  using MaybeError = std::optional<Error>;

  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  Error unexpected_character(Part part, std::string_view relation) const {
    return Error{"unexpected character '" + quoted_character(text_.substr(pos_)) +
                     "' at position " + std::to_string(pos_ + 1) + " " + std::string(relation) +
                     " " + std::string(part_name(part)),
                 ErrorKind::kUnexpectedCharacter, part};
  }

  // The "." that ends `done` and introduces `next`.
  MaybeError dot(Part done, Part next) {
    // Tested before the '.', so "1.2" reports the end while parsing the patch version number.
    if (pos_ == text_.size()) {
      return Error{"unexpected end of input while parsing " + std::string(part_name(next)),
                   ErrorKind::kUnexpectedEnd, next};
    }
    if (!at('.')) return unexpected_character(done, "after");
    ++pos_;
    return std::nullopt;
  }

  MaybeError number(Part part, std::uint64_t& out) {
    if (pos_ == text_.size()) {
      return Error{"unexpected end of input while parsing " + std::string(part_name(part)),
                   ErrorKind::kUnexpectedEnd, part};
    }
    if (!is_digit(text_[pos_])) return unexpected_character(part, "while parsing");
    // A 0 followed by another digit is refused, while a lone 0, as in "1.0.3", passes.
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1])) {
      return Error{"invalid leading zero in " + std::string(part_name(part)),
                   ErrorKind::kLeadingZero, part};
    }
    std::uint64_t value = 0;
    for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // The overflow test runs before multiplying. With value 1844674407370955161 and digit 5,
      // (kMax - 5) / 10 is 1844674407370955161, which is not exceeded, so value becomes kMax. With
      // digit 6 the bound is 1844674407370955160, which is exceeded, so the result is kOverflow.
      if (value > (kMax - digit) / 10) {
        return Error{
            "value of " + std::string(part_name(part)) + " exceeds the largest 64-bit number",
            ErrorKind::kOverflow, part};
      }
      value = value * 10 + digit;
    }
    out = value;
    return std::nullopt;
  }

  // Identifiers separated by "." up to the end of the text, or for the pre-release up to the
  // "+" that starts the build metadata; the run is copied to `out` as it stands.
  MaybeError identifiers(Part part, std::string& out) {
    const std::size_t start = pos_;
    const auto at_part_end = [&] {
      return pos_ == text_.size() || (part == Part::kPreRelease && at('+'));
    };
    while (true) {
      const std::size_t begin = pos_;
      bool numeric = true;
      for (; pos_ < text_.size() && is_identifier_char(text_[pos_]); ++pos_) {
        numeric = numeric && is_digit(text_[pos_]);
      }
      const std::size_t length = pos_ - begin;
      // A segment with no identifier characters gives kEmptyIdentifier at the end of the part or
      // before a '.', as in "1.2.3-" or "1.2.3-a..b". Any other character there, as in "1.2.3-$",
      // is reported as unexpected.
      if (length == 0) {
        if (!at_part_end() && !at('.')) return unexpected_character(part, "while parsing");
        return Error{"empty identifier segment in " + std::string(part_name(part)),
                     ErrorKind::kEmptyIdentifier, part};
      }
      // Only numeric pre-release identifiers are checked: "-01" fails, "-0" and "-0a" pass, and
      // build metadata such as "+001" passes.
      if (part == Part::kPreRelease && numeric && length > 1 && text_[begin] == '0') {
        return Error{"invalid leading zero in " + std::string(part_name(part)),
                     ErrorKind::kLeadingZero, part};
      }
      if (!at('.')) break;
      ++pos_;
    }
    // Only the end of the part may follow the last segment, so "1.2.3-a$" stops here.
    if (!at_part_end()) return unexpected_character(part, "while parsing");
    out.assign(text_.substr(start, pos_ - start));
    return std::nullopt;
  }

  // A view, not a copy, so the text must outlive the Parser.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::variant<Version, Error> parse(std::string_view text) {
  return Parser(text).run();
}

}  // namespace semver
