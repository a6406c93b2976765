#include "website_data.h"

namespace platform::detail {

std::variant<GObjectPtr<WebKitWebContext>, std::string> make_web_context(
    const std::optional<std::string>& profile_folder) {
  if (!profile_folder) return GObjectPtr<WebKitWebContext>(webkit_web_context_new());
  const std::string& folder = *profile_folder;
  if (!g_utf8_validate(folder.data(), static_cast<gssize>(folder.size()), nullptr)) {
    const GCharPtr shown(g_utf8_make_valid(folder.data(), static_cast<gssize>(folder.size())));
    return std::string("the profile folder's path is not valid UTF-8: ") + shown.get();
  }
  const std::string cache = folder + "/cache";
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  const std::string cookies = folder + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

}  // namespace platform::detail
