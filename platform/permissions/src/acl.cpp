/*
 * Decides whether a command call may proceed. A denied grant whose origin matches blocks the call;
 * otherwise the allowed grants whose origin and a window or web-view label pattern match are
 * returned. Patterns are byte globs, and URL patterns are split so that each part is globbed on
 * its own. CommandAuthority keeps the catalogue, the permission set and the scope caches behind
 * one pointer, and builds one empty command-scope store per key at construction.
 */
#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/permissions/acl.h"
#include "platform/permissions/url_parts.h"

namespace platform {
namespace {

// "*" matches any run of bytes; everything else matches itself. Greedy with one backtrack point,
// so the cost stays O(pattern * text).
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  // Trace "a*c" on "abbc": 'a' matches, the star records resume 1, 'c' fails on both 'b's as
  // resume advances, then 'c' matches at the end.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // Retries with the star swallowing one more byte.
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool url_matches(std::string_view pattern, std::string_view url) {
  std::optional<UrlParts> p = split_url(pattern);
  std::optional<UrlParts> u = split_url(url);
  // An address or a pattern without "://", or with an empty scheme, matches nothing.
  return p && u && glob_matches(p->scheme, u->scheme) && glob_matches(p->authority, u->authority) &&
         glob_matches(p->rest, u->rest);
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, label); });
}

// A hash table of resolved scope values behind a lock of its own.
struct ScopeStore {
  // mutable so that size() can lock from a const method.
  mutable std::mutex lock;
  std::unordered_map<std::string, std::vector<std::string>> values;

  std::size_t size() const {
    std::lock_guard<std::mutex> hold(lock);
    return values.size();
  }
};

}  // namespace

bool grant_origin_matches(const CommandGrant& grant, const CallOrigin& origin) {
  if (grant.origin != origin.kind) return false;
  // Local grants ignore url_pattern; remote ones need the page address to match it.
  return origin.kind == CallOrigin::Kind::kLocal || url_matches(grant.url_pattern, origin.url);
}

bool allowed_grant_applies(const CommandGrant& grant, std::string_view window,
                           std::string_view webview, const CallOrigin& origin) {
  // A grant with both label lists empty never applies.
  return grant_origin_matches(grant, origin) && (any_matches(grant.window_patterns, window) ||
                                                 any_matches(grant.webview_patterns, webview));
}

struct CommandAuthority::State {
  PermissionCatalog catalog;
  PermissionSet permissions;
  std::map<std::uint64_t, ScopeStore> command_scope_cache;
  ScopeStore global_scope_cache;
};

CommandAuthority::CommandAuthority(PermissionCatalog catalog, PermissionSet permissions)
    : state_(std::make_unique<State>()) {
  state_->catalog = std::move(catalog);
  state_->permissions = std::move(permissions);
  for (const auto& entry : state_->permissions.command_scopes) {
    // ScopeStore holds a mutex and cannot be moved, so each store is built in place.
    state_->command_scope_cache.try_emplace(entry.first);
  }
}

CommandAuthority::CommandAuthority(CommandAuthority&&) noexcept = default;
CommandAuthority& CommandAuthority::operator=(CommandAuthority&&) noexcept = default;
CommandAuthority::~CommandAuthority() = default;

std::optional<std::vector<CommandGrant>> CommandAuthority::resolve_access(
    std::string_view command, std::string_view window, std::string_view webview,
    const CallOrigin& origin) const {
  const PermissionSet& set = state_->permissions;
  // std::map<std::string, ...> has no heterogeneous lookup without a transparent comparator.
  const std::string name(command);
  // Denials win over allows and look only at the origin, not at the window or web-view label.
  if (auto denied = set.denied_commands.find(name); denied != set.denied_commands.end()) {
    for (const CommandGrant& grant : denied->second) {
      if (grant_origin_matches(grant, origin)) return std::nullopt;
    }
  }
  auto allowed = set.allowed_commands.find(name);
  if (allowed == set.allowed_commands.end()) return std::nullopt;
  std::vector<CommandGrant> applying;
  // Copies each applying grant, in the order of the allowed entry.
  for (const CommandGrant& grant : allowed->second) {
    if (allowed_grant_applies(grant, window, webview, origin)) applying.push_back(grant);
  }
  if (applying.empty()) return std::nullopt;
  return applying;
}

bool CommandAuthority::has_app_manifest() const {
  return state_->permissions.app_manifest;
}

const PermissionCatalog& CommandAuthority::catalog() const {
  return state_->catalog;
}

const PermissionSet& CommandAuthority::permissions() const {
  return state_->permissions;
}

std::size_t CommandAuthority::command_scope_cache_size() const {
  // Counts stores, one per command-scope key, not the values inside them.
  return state_->command_scope_cache.size();
}

std::size_t CommandAuthority::global_scope_cache_size() const {
  return state_->global_scope_cache.size();
}

}  // namespace platform
