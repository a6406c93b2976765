// Semantic version texts ("1.2.3-alpha.1+build.7") parsed into their parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace semver {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release identifiers joined by "." (empty when none)
  std::string build;  // build metadata identifiers joined by "." (empty when none)
  friend bool operator==(const Version&, const Version&) = default;
};

enum class ErrorKind {
  kEmpty,                // the whole text is empty
  kUnexpectedEnd,        // the text ends where a version number is still due
  kUnexpectedCharacter,  // a character that the grammar does not allow at its place
  kLeadingZero,          // a number, or a numeric pre-release identifier, starts with 0
  kOverflow,             // a version number larger than 2^64 - 1
  kEmptyIdentifier,      // an empty pre-release or build metadata identifier
};

enum class Part { kMajor, kMinor, kPatch, kPreRelease, kBuild };

struct Error {
  // What went wrong and in which part, as one human-readable description. Positions in it
  // count characters from 1.
  std::string description;
  ErrorKind kind = ErrorKind::kEmpty;
  Part part = Part::kMajor;
};

// Parses a version text by the SemVer 2.0.0 grammar: MAJOR.MINOR.PATCH, then optionally
// "-" and pre-release identifiers, then optionally "+" and build metadata identifiers.
std::variant<Version, Error> parse(std::string_view text);

}  // namespace semver
