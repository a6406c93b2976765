// Parses arbitrary bytes as a version; an accepted version, written back out, must parse to
// the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "semver/semver.h"

namespace {

// Writes major.minor.patch, then "-pre" and "+build" only when they are nonempty; for example,
// 1.2.3 with an empty pre and a build of "x" gives "1.2.3+x".
std::string format(const semver::Version& v) {
  std::string text =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) text += "-" + v.pre;
  if (!v.build.empty()) text += "+" + v.build;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto result = semver::parse(input);
  if (const auto* error = std::get_if<semver::Error>(&result)) {
    // A rejected input must still come with a description, and an empty one aborts as a finding.
    if (error->description.empty()) std::abort();
    return 0;
  }
  const auto& version = std::get<semver::Version>(result);
  // The version written back out must parse again and compare equal to the first parse; otherwise
  // the run aborts.
  const auto again = semver::parse(format(version));
  if (!std::holds_alternative<semver::Version>(again) ||
      std::get<semver::Version>(again) != version) {
    std::abort();
  }
  return 0;
}
