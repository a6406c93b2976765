// Everything compiled into a program that the shell platform needs at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/context/config.h"
#include "platform/context/icon.h"
#include "platform/context/package_identity.h"
#include "platform/local_origin/asset_table.h"
#include "platform/permissions/acl.h"

namespace platform {

// Move-only (it owns its assets); built once and never copied.
struct ApplicationContext {
  ShellConfig config;
  std::unique_ptr<Assets> assets;
  std::optional<DefaultWindowIcon> default_window_icon;
  std::optional<std::vector<std::uint8_t>> extra_bytes;
  PackageIdentity package_info;
  CommandAuthority authority;
  std::optional<std::vector<std::string_view>> extra_texts;
};

}  // namespace platform
