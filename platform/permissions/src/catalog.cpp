/*
 * Builds the permission catalogue from the built-in command tables. Each module becomes a
 * "core:<module>" manifest with an allow and a deny permission per command and a default group of
 * its marked allows. A "core" manifest groups every module's default group. The manifests are
 * sorted by key before they fill the map.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalog_table.h"
#include "platform/permissions/acl.h"

namespace platform {
namespace {

constexpr std::string_view kCoreKey = "core";
constexpr std::string_view kDefaultGroup = "default";

// "set_title" -> "set-title"
std::string identifier_form(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

std::string module_key(std::string_view module) {
  // "window" gives "core:window".
  return std::string(kCoreKey) + ":" + std::string(module);
}

PermissionGroup default_group(std::vector<std::string> permissions) {
  return PermissionGroup{std::string(kDefaultGroup), std::string(), std::move(permissions)};
}

PermissionManifest core_manifest() {
  std::vector<std::string> groups;
  for (std::string_view module : core_default_modules()) {
    // Kept in core_default_modules order, unsorted, so the first entry is "core:path:default".
    groups.push_back(module_key(module) + ":" + std::string(kDefaultGroup));
  }
  PermissionManifest manifest;
  manifest.default_group = default_group(std::move(groups));
  return manifest;
}

PermissionManifest module_manifest(const ModuleCommands& module) {
  std::vector<Permission> permissions;
  std::vector<std::string> defaults;
  for (const ModuleCommand& command : module.commands) {
    const std::string id = identifier_form(command.name);
    Permission allow;
    allow.identifier = "allow-" + id;
    allow.allowed_commands.emplace_back(command.name);
    Permission deny;
    deny.identifier = "deny-" + id;
    deny.denied_commands.emplace_back(command.name);
    // Only allow permissions enter a default group; denies exist but are never switched on by
    // default.
    if (command.in_default_group) defaults.push_back(allow.identifier);
    permissions.push_back(std::move(allow));
    permissions.push_back(std::move(deny));
  }
  std::sort(permissions.begin(), permissions.end(),
            [](const Permission& a, const Permission& b) { return a.identifier < b.identifier; });
  // For event this gives allow-emit, allow-emit-to, allow-listen and allow-unlisten.
  std::sort(defaults.begin(), defaults.end());

  PermissionManifest manifest;
  manifest.default_group = default_group(std::move(defaults));
  for (Permission& permission : permissions) {
    // Copied first so the key does not come from the permission being moved in the same call.
    std::string key = permission.identifier;
    manifest.permissions.insert_or_assign(std::move(key), std::move(permission));
  }
  return manifest;
}

}  // namespace

PermissionCatalog build_permission_catalog() {
  std::vector<std::pair<std::string, PermissionManifest>> manifests;
  // "core" sorts before every "core:..." key because it is their prefix.
  manifests.emplace_back(std::string(kCoreKey), core_manifest());
  for (const ModuleCommands& module : builtin_module_commands()) {
    manifests.emplace_back(module_key(module.module), module_manifest(module));
  }
  std::sort(manifests.begin(), manifests.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  PermissionCatalog catalog;
  for (auto& [key, manifest] : manifests) {
    catalog.insert_or_assign(std::move(key), std::move(manifest));
  }
  return catalog;
}

}  // namespace platform
