/*
 * Tests CommandAuthority::resolve_access, which returns the allowed grants for a command that
 * apply to a window label, web-view label and caller origin, or nothing. Each test fills a
 * PermissionSet of allowed and denied grants keyed by command name, then moves it into an
 * authority. A matching denial empties the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/permissions/acl.h"

namespace platform {
namespace {

// The local grants in these tests have an empty URL pattern, yet a remote caller with this same
// URL still fails them, so the kind is checked as well as the URL.
CallOrigin local() {
  return CallOrigin{CallOrigin::Kind::kLocal, "lumeta://localhost/index.html"};
}
CallOrigin remote(std::string url) {
  return CallOrigin{CallOrigin::Kind::kRemote, std::move(url)};
}

// Malformed, mis-cased and empty names also resolve to nothing, from either caller.
TEST(CommandAuthorityTest, EmptyPermissionSetResolvesNothing) {
  CommandAuthority authority(build_permission_catalog(), PermissionSet{});
  const char* commands[] = {
      "plugin:window|set_title", "plugin:window", "Plugin:window|close", "greet", "",
      "plugin:channel|fetch"};
  const CallOrigin origins[] = {local(), remote("https://lumeta.kestrum.com/app/")};
  for (const char* command : commands) {
    for (const CallOrigin& origin : origins) {
      EXPECT_FALSE(authority.resolve_access(command, "main", "main", origin)) << command;
    }
  }
  // The catalog still holds its ten manifests although the permission set is empty.
  EXPECT_FALSE(authority.has_app_manifest());
  EXPECT_EQ(authority.command_scope_cache_size(), 0u);
  EXPECT_EQ(authority.global_scope_cache_size(), 0u);
  EXPECT_EQ(authority.catalog().size(), 10u);
}

// The third authority starts from an empty catalog, so any state that a move failed to carry would
// show.
TEST(CommandAuthorityTest, MovesWithItsState) {
  PermissionSet set;
  set.allowed_commands["plugin:app|version"] = {
      CommandGrant{CallOrigin::Kind::kLocal, "", {"*"}, {}}};
  // Two scope entries, so a cache size of 2 after both moves shows that none was dropped.
  set.command_scopes[7] = {"a"};
  set.command_scopes[3] = {"b"};
  set.app_manifest = true;
  CommandAuthority first(build_permission_catalog(), std::move(set));
  CommandAuthority second(std::move(first));
  CommandAuthority third(PermissionCatalog{}, PermissionSet{});
  third = std::move(second);
  EXPECT_TRUE(third.has_app_manifest());
  EXPECT_EQ(third.catalog().size(), 10u);
  EXPECT_EQ(third.command_scope_cache_size(), 2u);
  // The window pattern "*" matches "w", so the grant survives both moves.
  EXPECT_TRUE(third.resolve_access("plugin:app|version", "w", "v", local()));
}

struct AccessCase {
  const char* what;
  const char* command;
  const char* window;
  const char* webview;
  CallOrigin origin;
  std::size_t grants;  // 0: nothing resolved
};

// One set with local and remote grants and a denial, checked from many callers.
TEST(CommandAuthorityTest, ResolvesGrantsByOriginAndLabels) {
  PermissionSet set;
  // A grant applies when any of its window or web-view patterns matches. With window main and
  // web-view panel- (the glob * matching nothing), both local grants apply, giving 2.
  const CommandGrant local_main{CallOrigin::Kind::kLocal, "", {"main"}, {}};
  const CommandGrant local_panel_views{CallOrigin::Kind::kLocal, "", {}, {"panel-*"}};
  // The host glob needs a label before example.com, and the scheme and the path prefix must match
  // too.
  const CommandGrant remote_example{
      CallOrigin::Kind::kRemote, "https://*.example.com/app/*", {"*"}, {}};
  set.allowed_commands["plugin:window|set_title"] = {local_main, local_panel_views, remote_example};
  set.allowed_commands["plugin:window|close"] = {local_main, remote_example};
  set.denied_commands["plugin:window|close"] = {
      CommandGrant{CallOrigin::Kind::kRemote, "https://evil.example.com/*", {}, {}}};
  // With an empty catalog, every result below comes from the set's grants.
  CommandAuthority authority(PermissionCatalog{}, std::move(set));

  // The host is taken from the parsed URL: case is ignored, user info before @ is skipped and a
  // backslash ends the host. The glob never reaches into the path or into a longer host.
  const AccessCase cases[] = {
      {"local window match", "plugin:window|set_title", "main", "x", local(), 1},
      {"local web-view glob", "plugin:window|set_title", "other", "panel-2", local(), 1},
      {"both local grants", "plugin:window|set_title", "main", "panel-", local(), 2},
      {"no label matches", "plugin:window|set_title", "mainx", "panel", local(), 0},
      {"window pattern is exact", "plugin:window|set_title", "Main", "", local(), 0},
      {"remote match", "plugin:window|set_title", "w", "v",
       remote("https://a.example.com/app/page?q=1"), 1},
      {"remote host case", "plugin:window|set_title", "w", "v",
       remote("HTTPS://A.Example.COM/app/x"), 1},
      {"remote user info ignored", "plugin:window|set_title", "w", "v",
       remote("https://user@a.example.com/app/x"), 1},
      {"remote bare domain", "plugin:window|set_title", "w", "v",
       remote("https://example.com/app/x"), 0},
      {"remote lookalike host", "plugin:window|set_title", "w", "v",
       remote("https://a.example.com.evil.net/app/x"), 0},
      {"remote host glob does not reach the path", "plugin:window|set_title", "w", "v",
       remote("https://evil.net/.example.com/app/x"), 0},
      {"remote user info lookalike", "plugin:window|set_title", "w", "v",
       remote("https://a.example.com@evil.net/app/x"), 0},
      {"remote backslash ends the host", "plugin:window|set_title", "w", "v",
       remote("https://evil.net\\@a.example.com/app/x"), 0},
      {"remote path outside", "plugin:window|set_title", "w", "v",
       remote("https://a.example.com/other"), 0},
      {"remote scheme", "plugin:window|set_title", "w", "v", remote("http://a.example.com/app/x"),
       0},
      {"remote not an address", "plugin:window|set_title", "w", "v", remote("about:blank"), 0},
      {"local grant is not remote", "plugin:window|set_title", "main", "v",
       remote("lumeta://localhost/index.html"), 0},
      {"denial applies", "plugin:window|close", "w", "v", remote("https://evil.example.com/app/x"),
       0},
      {"denial for another origin", "plugin:window|close", "w", "v",
       remote("https://good.example.com/app/x"), 1},
      {"denial is remote only", "plugin:window|close", "main", "v", local(), 1},
      {"name as sent", "plugin:window|Close", "main", "v", local(), 0},
      {"unknown name", "plugin:window|minimize", "main", "main", local(), 0},
  };
  // A present result is never empty, so a call with no applicable grant is reported as absent.
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto grants = authority.resolve_access(c.command, c.window, c.webview, c.origin);
    EXPECT_EQ(grants ? grants->size() : 0u, c.grants);
    if (grants) {
      EXPECT_FALSE(grants->empty());
    }
  }
}

// Neither label matches this denial's patterns, so as an allowed grant it would not apply. As a
// denial, its origin alone is enough to block greet.
TEST(CommandAuthorityTest, DeniedGrantNeedsOnlyTheOrigin) {
  const CommandGrant denial{CallOrigin::Kind::kLocal, "", {"nowhere"}, {"nothing"}};
  EXPECT_TRUE(grant_origin_matches(denial, local()));
  EXPECT_FALSE(allowed_grant_applies(denial, "main", "main", local()));

  PermissionSet set;
  set.allowed_commands["greet"] = {CommandGrant{CallOrigin::Kind::kLocal, "", {"*"}, {}}};
  set.denied_commands["greet"] = {denial};
  CommandAuthority authority(PermissionCatalog{}, std::move(set));
  EXPECT_FALSE(authority.resolve_access("greet", "main", "main", local()));
}

}  // namespace
}  // namespace platform
