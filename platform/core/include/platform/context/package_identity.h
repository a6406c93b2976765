// The program's identity as the shell platform keeps it.
#pragma once

#include <string>
#include <string_view>

#include "semver/semver.h"

namespace platform {

struct PackageIdentity {
  std::string product_name;
  semver::Version version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

}  // namespace platform
