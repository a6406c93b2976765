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

// One entry under an allowed or a denied command.
//
// Patterns are globs in which "*" stands for any run of bytes (the empty one included); every
// other byte stands for itself. A URL pattern is matched part by part: its scheme against the
// address's scheme, its authority against the address's host and port (user information is
// dropped; scheme and authority compare without regard to ASCII case), and the rest (path,
// query, fragment; "/" when empty) against the address's rest. A "*" therefore never reaches
// from one part into the next.
struct CommandGrant {
  CallOrigin::Kind origin = CallOrigin::Kind::kLocal;
  std::string url_pattern;  // remote grants only
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

// A command's full name, exactly as a page sends it, to its grants.
using CommandGrants = std::map<std::string, std::vector<CommandGrant>>;

// What a program grants.
struct PermissionSet {
  CommandGrants allowed_commands;
  CommandGrants denied_commands;
  std::map<std::uint64_t, std::vector<std::string>> command_scopes;
  std::map<std::string, std::vector<std::string>> global_scopes;
  // When true, application commands (names without the module prefix) from local pages are
  // checked as well.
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

// Manifest key ("core", "core:<module>") to the module's permissions, ordered by bytes.
using PermissionCatalog = std::map<std::string, PermissionManifest>;

// The catalogue of the platform's built-in modules: for each command of a module an
// "allow-<command>" and a "deny-<command>" permission ("_" written "-"), and a default group.
PermissionCatalog build_permission_catalog();

// Whether a grant applies to a call from `window` / `webview` at `origin`. Allowed grants need
// the origin and a window-label or web-view-label pattern to match; denied grants only the
// origin.
bool grant_origin_matches(const CommandGrant& grant, const CallOrigin& origin);
bool allowed_grant_applies(const CommandGrant& grant, std::string_view window,
                           std::string_view webview, const CallOrigin& origin);

// Holds the catalogue, a program's permission set and its scope caches; movable (its state
// sits behind one pointer; a moved-from authority may only be destroyed or assigned to).
//
// Not synchronised: the shell guards every resolve_access / has_app_manifest pair with its own
// lock (the command bridge's). The global-scope cache has a lock of its own.
class CommandAuthority {
 public:
  CommandAuthority(PermissionCatalog catalog, PermissionSet permissions);
  CommandAuthority(CommandAuthority&&) noexcept;
  CommandAuthority& operator=(CommandAuthority&&) noexcept;
  ~CommandAuthority();

  // The grants that apply to a call, or nothing: nothing when a grant of a denied entry for the
  // name applies; else the applying grants of its allowed entry, or nothing when none applies.
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command,
                                                          std::string_view window,
                                                          std::string_view webview,
                                                          const CallOrigin& origin) const;
  bool has_app_manifest() const;
  const PermissionCatalog& catalog() const;
  const PermissionSet& permissions() const;
  // Sizes of the scope caches (the command-scope cache has one store per command-scope key).
  std::size_t command_scope_cache_size() const;
  std::size_t global_scope_cache_size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
