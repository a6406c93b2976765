/*
 * Checks the catalog from build_permission_catalog, a map from manifest key to manifest that
 * iterates in byte order of the keys. The core manifest holds only a default group, which names
 * each module's default group. Every module manifest pairs an allow and a deny permission for each
 * command and draws its default group from its own allow permissions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/permissions/acl.h"

namespace platform {
namespace {

// One row of kExpected: a key, its permission count and its default-group entry count.
struct ManifestCounts {
  const char* key;
  std::size_t permissions;
  std::size_t default_entries;
};

// Key order is byte order; the counts are the platform's.
constexpr ManifestCounts kExpected[] = {
    {"core", 0, 9},           {"core:app", 32, 8},   {"core:event", 8, 4},
    {"core:image", 10, 5},    {"core:menu", 44, 22}, {"core:path", 16, 8},
    {"core:resources", 2, 1}, {"core:tray", 24, 12}, {"core:webview", 36, 4},
    {"core:window", 158, 28},
};

class PermissionCatalogTest : public ::testing::Test {
 protected:
  const PermissionCatalog catalog_ = build_permission_catalog();
};

// Stepping the map iterator beside kExpected catches a missing key and a key out of order. The
// counts sum as 0+32+8+10+44+16+2+24+36+158 = 330.
TEST_F(PermissionCatalogTest, HasTheTenManifestsInKeyOrderWithTheirCounts) {
  ASSERT_EQ(catalog_.size(), std::size(kExpected));
  auto manifest = catalog_.begin();
  std::size_t total = 0;
  for (const ManifestCounts& expected : kExpected) {
    SCOPED_TRACE(expected.key);
    EXPECT_EQ(manifest->first, expected.key);
    EXPECT_EQ(manifest->second.permissions.size(), expected.permissions);
    ASSERT_TRUE(manifest->second.default_group.has_value());
    EXPECT_EQ(manifest->second.default_group->permissions.size(), expected.default_entries);
    total += manifest->second.permissions.size();
    ++manifest;
  }
  EXPECT_EQ(total, 330u);
}

// The nine entries follow a set order that is not the catalog's key order.
TEST_F(PermissionCatalogTest, CoreSetNamesTheModuleDefaultGroupsInItsOrder) {
  const PermissionManifest& core = catalog_.at("core");
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_group.has_value());
  EXPECT_EQ(core.default_group->identifier, "default");
  EXPECT_EQ(core.default_group->description, "");
  const std::vector<std::string> expected = {
      "core:path:default",      "core:event:default", "core:window:default",
      "core:webview:default",   "core:app:default",   "core:image:default",
      "core:resources:default", "core:menu:default",  "core:tray:default"};
  EXPECT_EQ(core.default_group->permissions, expected);
}

// Lowercase words joined by single underscores: [a-z]+(_[a-z]+)*.
bool is_command_form(std::string_view text) {
  // Together with the doubled-underscore check below, this leaves underscores only singly between
  // runs of letters.
  if (text.empty() || text.front() == '_' || text.back() == '_') return false;
  if (text.find("__") != std::string_view::npos) return false;
  // Any byte outside a-z and underscore fails, which rejects digits, capitals and hyphens.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '_' || (c >= 'a' && c <= 'z'); });
}

TEST(CommandForm, LowercaseWordsJoinedBySingleUnderscores) {
  for (const char* good : {"fetch", "set_title", "a_b_c"})
    EXPECT_TRUE(is_command_form(good)) << good;
  for (const char* bad : {"", "_a", "a_", "a__b", "setTitle", "a-b", "a1"}) {
    EXPECT_FALSE(is_command_form(bad)) << bad;
  }
}

// Every module permission: an "allow-"/"deny-" pair per command, one command each, in identifier
// form, nothing optional present; each "deny-" permission allows nothing.
TEST_F(PermissionCatalogTest, EveryCommandHasAnAllowAndADenyPermission) {
  // Core defines no permissions, so only module manifests are checked.
  for (const auto& [key, manifest] : catalog_) {
    if (key == "core") continue;
    SCOPED_TRACE(key);
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
    EXPECT_TRUE(manifest.permission_sets.empty());
    std::set<std::string> allowed, denied;
    for (const auto& [identifier, permission] : manifest.permissions) {
      SCOPED_TRACE(identifier);
      EXPECT_EQ(permission.identifier, identifier);
      EXPECT_FALSE(permission.description || permission.scope_allow || permission.scope_deny ||
                   permission.platforms || permission.version);
      // rfind at position 0 is a prefix test.
      const bool allow = identifier.rfind("allow-", 0) == 0;
      const bool deny = identifier.rfind("deny-", 0) == 0;
      ASSERT_TRUE(allow || deny);
      const auto& commands = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& others = allow ? permission.denied_commands : permission.allowed_commands;
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_TRUE(others.empty());
      const std::string& command = commands.front();
      EXPECT_TRUE(is_command_form(command)) << command;
      // The command set_title must give the identifiers allow-set-title and deny-set-title.
      std::string form = command;
      std::replace(form.begin(), form.end(), '_', '-');
      EXPECT_EQ(identifier, (allow ? "allow-" : "deny-") + form);
      // insert reports a repeat, so two allow or two deny permissions for one command fail.
      EXPECT_TRUE((allow ? allowed : denied).insert(command).second) << command;
    }
    // Equal command sets, plus twice as many permissions as commands, leave no command without
    // both kinds and nothing extra.
    EXPECT_EQ(allowed, denied);
    EXPECT_EQ(manifest.permissions.size(), 2 * allowed.size());
  }
}

// For the six keys in complete, the default group lists every allow permission, which is half the
// manifest. By kExpected, core:app, core:webview and core:window list fewer.
TEST_F(PermissionCatalogTest, DefaultGroupsListOwnAllowPermissionsOnce) {
  const std::set<std::string> complete = {"core:event", "core:image",     "core:menu",
                                          "core:path",  "core:resources", "core:tray"};
  for (const auto& [key, manifest] : catalog_) {
    if (key == "core") continue;
    SCOPED_TRACE(key);
    // The first test asserts that every manifest has a default group.
    const PermissionGroup& group = *manifest.default_group;
    EXPECT_EQ(group.identifier, "default");
    EXPECT_EQ(group.description, "");
    const std::set<std::string> entries(group.permissions.begin(), group.permissions.end());
    // A set drops repeats, so equal sizes prove that no entry is listed twice.
    EXPECT_EQ(entries.size(), group.permissions.size());
    for (const std::string& entry : entries) {
      EXPECT_EQ(entry.rfind("allow-", 0), 0u) << entry;
      EXPECT_TRUE(manifest.permissions.count(entry)) << entry;
    }
    if (complete.count(key)) {
      EXPECT_EQ(entries.size(), manifest.permissions.size() / 2);
    }
  }
}

}  // namespace
}  // namespace platform
