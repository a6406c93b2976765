#include "context/build_application_context.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "context/default_window_icon.h"
#include "context/identity.h"
#include "platform/os/failure.h"
#include "platform/permissions/acl.h"
#include "semver/semver.h"

namespace lumeta {
namespace {

constexpr std::string_view kProgramFileName = "lumeta";
constexpr std::string_view kFrontendFolder = "../src";
constexpr std::string_view kIconFiles[] = {"icons/32x32.png", "icons/128x128.png",
                                           "icons/128x128@2x.png", "icons/icon.icns",
                                           "icons/icon.ico"};
constexpr std::string_view kAuthors = "";
constexpr std::string_view kDescription = "Lumeta desktop";
constexpr std::string_view kPackageName = "lumeta";

semver::Version parse_version(const std::string& text) {
  auto parsed = semver::parse(text);
  if (auto* error = std::get_if<semver::Error>(&parsed)) {
    platform::fatal("an error result was taken for a value: " + error->description);
  }
  return std::move(std::get<semver::Version>(parsed));
}

}  // namespace

platform::ApplicationContext build_application_context(const platform::AssetTable& assets) {
  // 1. The identity texts.
  platform::ShellConfig config;
  config.product_name = std::string(kProductName);
  config.program_file_name = std::string(kProgramFileName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);

  // 2. The one window.
  config.app.windows.push_back(main_window_definition());

  // 3. The remaining settings: no content-security policy, nothing granted, the plain page
  //    pattern, the front-end folder, the icon files and no module settings.
  config.build.frontend_folder = std::string(kFrontendFolder);
  for (std::string_view file : kIconFiles) config.bundle.icon.emplace_back(file);

  // 4. The asset table: the record is copied to the heap; the pages stay where they are.
  auto embedded = platform::make_embedded_assets(assets);

  // 5. The default window icon, when the icon resource can be read.
  auto icon = load_default_window_icon();

  // 6. The package identity, parsed from a copy of the version text that is not kept.
  platform::PackageIdentity identity{std::string(kProductName),
                                     parse_version(std::string(kVersion)), kAuthors, kDescription,
                                     kPackageName};

  // 7. The command permissions: the platform's catalogue and an empty permission set.
  platform::CommandAuthority authority(platform::build_permission_catalog(),
                                       platform::PermissionSet{});

  // 8. The context.
  return platform::ApplicationContext{std::move(config), std::move(embedded), std::move(icon),
                                      std::nullopt,      std::move(identity), std::move(authority),
                                      std::nullopt};
}

}  // namespace lumeta
