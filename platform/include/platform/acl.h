// Command permissions: the platform's permission catalogue, a program's permission set and the
// authority that the command bridge consults on every call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a command call comes from.
struct CallOrigin {
  enum class Kind { kLocal, kRemote };
  Kind kind = Kind::kLocal;
  std::string url;  // the calling page's address (remote only)
};

struct CommandGrant {
  CallOrigin::Kind origin = CallOrigin::Kind::kLocal;
  std::string url_pattern;  // remote grants only
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

using CommandGrants = std::map<std::string, std::vector<CommandGrant>>;

struct PermissionSet {
  CommandGrants allowed_commands;
  CommandGrants denied_commands;
  std::map<std::uint64_t, std::vector<std::string>> command_scopes;
  std::map<std::string, std::vector<std::string>> global_scopes;
  bool app_manifest = false;
};

struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<std::string>> scope_allow;
  std::optional<std::vector<std::string>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  std::optional<PermissionGroup> default_group;
  std::optional<std::string> global_scope_schema;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionGroup> permission_sets;
};

using PermissionCatalog = std::map<std::string, PermissionManifest>;

// The catalogue of the platform's built-in modules.
PermissionCatalog build_permission_catalog();

// Holds the catalogue and a program's permission set; movable (its caches sit behind pointers).
class CommandAuthority {
 public:
  CommandAuthority(PermissionCatalog catalog, PermissionSet permissions);
  CommandAuthority(CommandAuthority&&) noexcept;
  CommandAuthority& operator=(CommandAuthority&&) noexcept;
  ~CommandAuthority();

  // The grants that apply to a call, or nothing.
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command,
                                                          std::string_view window,
                                                          std::string_view webview,
                                                          const CallOrigin& origin) const;
  bool has_app_manifest() const;
  const PermissionCatalog& catalog() const;
  const PermissionSet& permissions() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
