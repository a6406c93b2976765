/*
 * Chooses where WebKitGTK keeps a profile's website data and builds the web context for it. The
 * data folder comes from XDG_DATA_HOME, HOME or the password entry. profile_folder_error rejects a
 * profile path that is not UTF-8 before make_web_context hands it to the engine. Cookies are
 * stored in a SQLite file.
 */
#include "website_data.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/os/profile_folder.h"

namespace platform::detail {
namespace {

// A null pointer counts as not absolute, so unset variables fall through.
bool absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

constexpr const char* kCookies = "cookies.sqlite";

void keep_cookies_in(WebKitWebContext* context, std::string_view folder) {
  const std::string cookies = join_path(folder, kCookies);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace

std::optional<std::string> user_data_folder(
    const char* data_home, const char* home,
    const std::function<std::optional<std::string>()>& entry_home) {
  if (absolute(data_home)) return std::string(data_home);
  if (absolute(home)) return std::string(home) + "/.local/share";
  // entry_home is called only when both variables fail, and its path must be absolute too.
  if (auto entry = entry_home(); entry && absolute(entry->c_str())) {
    return *entry + "/.local/share";
  }
  return std::nullopt;
}

std::optional<std::string> password_entry_home() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may report no limit (-1), so 1024 bytes are tried first.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // On ERANGE the buffer doubles, up to 1 MiB. From 1024 it reaches 1048576 after ten doublings,
  // and an ERANGE at that size gives nothing.
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr || entry.pw_dir == nullptr) return std::nullopt;
  // pw_dir points into buffer, so it is copied before buffer is freed.
  return std::string(entry.pw_dir);
}

std::optional<std::string> profile_folder_error(const std::string& profile_folder) {
  if (g_utf8_validate(profile_folder.data(), static_cast<gssize>(profile_folder.size()), nullptr)) {
    return std::nullopt;
  }
  // Invalid bytes are replaced, so the message itself is valid UTF-8.
  const GCharPtr shown(
      g_utf8_make_valid(profile_folder.data(), static_cast<gssize>(profile_folder.size())));
  return std::string("the profile folder's path is not valid UTF-8: ") + shown.get();
}

GObjectPtr<WebKitWebContext> make_web_context(const std::optional<std::string>& profile_folder) {
  if (!profile_folder) {
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
    // The engine keeps cookies in memory unless it is given a file: the file goes into the
    // engine's own default data folder, which the engine names only through this getter.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const gchar* place = webkit_website_data_manager_get_hsts_cache_directory(
        webkit_web_context_get_website_data_manager(context.get()));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (place != nullptr) keep_cookies_in(context.get(), place);
    return context;
  }
  const std::string& folder = *profile_folder;
  // The cache goes under the profile folder, and the cookie file into the folder itself.
  const std::string cache = folder + "/cache";
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  keep_cookies_in(context.get(), folder);
  return context;
}

}  // namespace platform::detail
