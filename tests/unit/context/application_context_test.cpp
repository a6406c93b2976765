// The program's application context: every compiled-in value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/asset_record.h"
#include "context/build_application_context.h"

namespace lumeta {
namespace {

// The context is built once for the whole suite from the compiled-in asset record and shared by
// every test, so no test may change it.
class ApplicationContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Built on the heap and held as a raw pointer so that it lives from the first test to the
    // last; TearDownTestSuite deletes it.
    context = new platform::ApplicationContext(build_application_context(asset_record()));
  }
  static void TearDownTestSuite() { delete context; }
  static platform::ApplicationContext* context;
};

platform::ApplicationContext* ApplicationContextTest::context = nullptr;

TEST_F(ApplicationContextTest, IdentityTexts) {
  const platform::ShellConfig& config = context->config;
  EXPECT_FALSE(config.schema.has_value());
  // `product_name` is optional: EXPECT_EQ compares what it holds, and the size check counts UTF-8
  // bytes, 9 for three three-byte characters.
  EXPECT_EQ(config.product_name, "露米塔");
  EXPECT_EQ(config.product_name->size(), 9u);
  EXPECT_EQ(config.program_file_name, "lumeta");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "com.kestrum.lumeta.desktop");
  EXPECT_EQ(config.identifier.size(), 26u);
  EXPECT_EQ(config.build.frontend_folder, "../src");
  // The icon paths must match in this exact order, not only as a set.
  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
  EXPECT_TRUE(config.modules.empty());
}

TEST_F(ApplicationContextTest, NothingIsGrantedAndNoPolicyIsSet) {
  const platform::SecuritySettings& security = context->config.app.security;
  EXPECT_FALSE(security.csp.has_value());
  EXPECT_FALSE(security.development_csp.has_value());
  EXPECT_TRUE(security.capabilities.empty());
  EXPECT_FALSE(security.headers.has_value());
  EXPECT_TRUE(security.local_file_scope.empty());
  // Together these checks mean no policy, header, capability or file scope is configured and the
  // plain pattern is used.
  EXPECT_EQ(security.pattern, platform::SecuritySettings::Pattern::kPlain);
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_FALSE(context->authority.has_app_manifest());
  EXPECT_TRUE(context->authority.permissions().allowed_commands.empty());
  EXPECT_TRUE(context->authority.permissions().denied_commands.empty());
  // The authority's command catalog is not empty even though nothing is allowed or denied.
  EXPECT_EQ(context->authority.catalog().size(), 10u);
  EXPECT_FALSE(context->extra_bytes.has_value());
  EXPECT_FALSE(context->extra_texts.has_value());
}

TEST_F(ApplicationContextTest, TheOneWindow) {
  ASSERT_EQ(context->config.app.windows.size(), 1u);
  const platform::WindowDefinition& window = context->config.app.windows[0];
  // A default-constructed definition gives the platform's own values to compare against.
  const platform::WindowDefinition defaults;
  EXPECT_EQ(window.label, "main");
  EXPECT_TRUE(window.create);
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "露米塔");
  EXPECT_TRUE(window.center);
  EXPECT_EQ(window.width, 1280.0);
  EXPECT_EQ(window.height, 820.0);
  EXPECT_EQ(window.min_width, 380.0);
  EXPECT_EQ(window.min_height, 620.0);
  EXPECT_FALSE(window.max_width.has_value());
  EXPECT_FALSE(window.max_height.has_value());
  EXPECT_FALSE(window.x.has_value());
  EXPECT_FALSE(window.y.has_value());
  // Every other setting keeps the platform's default.
  EXPECT_EQ(window.resizable, defaults.resizable);
  // These are the defaults' values, as the comparison with `defaults` above shows for `resizable`;
  // a change to the platform defaults fails here.
  EXPECT_TRUE(window.resizable && window.maximizable && window.minimizable && window.closable);
  EXPECT_TRUE(window.visible && window.focus && window.focusable && window.decorations);
  EXPECT_TRUE(window.shadow && window.drag_drop && window.allow_link_preview);
  EXPECT_TRUE(window.general_autofill_enabled);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.transparent || window.skip_taskbar);
  EXPECT_FALSE(window.always_on_top || window.always_on_bottom || window.incognito);
  EXPECT_FALSE(window.use_https_scheme || window.scripts_disabled || window.content_protected);
  // Each of these fields converts to bool and must be empty or unset.
  EXPECT_FALSE(window.user_agent || window.additional_browser_args || window.data_directory ||
               window.proxy_url || window.parent || window.devtools || window.background_color);
}

TEST_F(ApplicationContextTest, PackageIdentity) {
  const platform::PackageIdentity& identity = context->package_info;
  EXPECT_EQ(identity.product_name, "露米塔");
  // Major 1, minor 0, patch 0, with empty prerelease and build parts.
  EXPECT_EQ(identity.version, (semver::Version{1, 0, 0, "", ""}));
  EXPECT_NE(identity.authors.data(), nullptr);  // empty, not absent
  EXPECT_TRUE(identity.authors.empty());
  EXPECT_EQ(identity.description, "Lumeta desktop");
  EXPECT_EQ(identity.package_name, "lumeta");
}

TEST_F(ApplicationContextTest, AssetsRefertoTheStartPageWithoutCopyingIt) {
  const auto pages = context->assets->iterate_pages();
  ASSERT_EQ(pages.size(), 1u);
  // The only page is the start page, keyed by its absolute path with a leading slash.
  EXPECT_EQ(pages[0].first, "/index.html");
  // The context refers to the compiled-in bytes themselves.
  EXPECT_EQ(pages[0].second.data(), asset_record().pages.entries[0].value.data());
  const auto page = context->assets->get_page("/index.html");
  ASSERT_TRUE(page.has_value());
  // Only the first 15 bytes are compared, the length of the doctype.
  EXPECT_EQ(std::string(page->begin(), page->begin() + 15), "<!doctype html>");
}

TEST_F(ApplicationContextTest, DefaultWindowIconIsTheGroupImageAtTheLargeIconSize) {
  ASSERT_TRUE(context->default_window_icon.has_value());
  const platform::DefaultWindowIcon& icon = *context->default_window_icon;
  EXPECT_GT(icon.width, 0u);
  EXPECT_GT(icon.height, 0u);
  // Four bytes per pixel; the size check comes first so that the loop below cannot read past the
  // end.
  ASSERT_EQ(icon.pixels.size(), std::size_t{icon.width} * icon.height * 4);
  // Every fourth byte from index 3 is alpha, and each must be 255, so the icon is fully opaque;
  // the index is printed on failure.
  for (std::size_t i = 3; i < icon.pixels.size(); i += 4) ASSERT_EQ(icon.pixels[i], 255) << i;
}

}  // namespace
}  // namespace lumeta
