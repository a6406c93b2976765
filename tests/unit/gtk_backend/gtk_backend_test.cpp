// The GTK backend: the paths a file drop names, where website data live, and how long a web
// view's record lives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drop_handling.h"
#include "platform/core/backend.h"
#include "website_data.h"

namespace platform::detail {
namespace {

// The engine's objects need GTK, and GTK a display.
class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};
const auto* const gtk_environment = ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

TEST(PathsFromUriList, KeepsLocalFilesOnly) {
  struct Case {
    const char* list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///tmp/a.txt\r\n", {"/tmp/a.txt"}},
      {"file:///tmp/a.txt\r\nfile:///home/u/b%20c.png\r\n", {"/tmp/a.txt", "/home/u/b c.png"}},
      {"file:///tmp/%E9%9C%B2.txt", {"/tmp/\xE9\x9C\xB2.txt"}},
      {"file://localhost/tmp/a", {"/tmp/a"}},
      {"# a comment\r\nfile:///tmp/a\r\n", {"/tmp/a"}},
      {"https://example.com/a.html\r\nfile:///tmp/a\r\n", {"/tmp/a"}},
      {"file://elsewhere/tmp/a\r\n", {}},
      {"file:///tmp/%FF.txt\r\n", {}},  // not UTF-8
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths_from_uri_list(c.list), c.paths) << c.list;
  }
}

std::string base_data_directory(WebKitWebContext* context) {
  const char* folder = webkit_website_data_manager_get_base_data_directory(
      webkit_web_context_get_website_data_manager(context));
  return folder != nullptr ? folder : "";
}

TEST(WebContext, KeepsWebsiteDataInTheProfileFolderOrTheEnginesDefault) {
  GObjectPtr<WebKitWebContext> in_folder = make_web_context("/tmp/lumeta-profile");
  EXPECT_FALSE(webkit_web_context_is_ephemeral(in_folder.get()));
  EXPECT_EQ(base_data_directory(in_folder.get()), "/tmp/lumeta-profile");

  // Without a folder the engine's own default persistent storage applies (its default folders,
  // as for its default context), never an in-memory one that forgets the sign-in.
  GObjectPtr<WebKitWebContext> by_default = make_web_context(std::nullopt);
  EXPECT_FALSE(webkit_web_context_is_ephemeral(by_default.get()));
  EXPECT_EQ(base_data_directory(by_default.get()),
            base_data_directory(webkit_web_context_get_default()));
}

TEST(ProfileFolder, APathThatIsNotUtf8IsRefused) {
  EXPECT_EQ(profile_folder_error("/tmp/caf\xC3\xA9/profile"), std::nullopt);
  EXPECT_EQ(profile_folder_error(std::string("/tmp/caf\xE9/profile")),
            "the profile folder's path is not valid UTF-8: /tmp/caf\xEF\xBF\xBD/profile");
}

TEST(UserDataFolder, AbsoluteDataHomeThenAbsoluteHomeThenThePasswordEntry) {
  struct Case {
    const char* data_home;
    const char* home;
    std::optional<std::string> entry;
    std::optional<std::string> folder;
  } cases[] = {
      {"/data", "/home/u", "/home/entry", "/data"},
      {"data", "/home/u", "/home/entry", "/home/u/.local/share"},
      {"", "/home/u", "/home/entry", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/entry", "/home/u/.local/share"},
      {nullptr, "home/u", "/home/entry", "/home/entry/.local/share"},
      {nullptr, "", "/home/entry", "/home/entry/.local/share"},
      {nullptr, nullptr, "/home/entry", "/home/entry/.local/share"},
      {"data", "home", "entry", std::nullopt},
      {nullptr, nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user_data_folder(c.data_home, c.home, [&] { return c.entry; }), c.folder)
        << (c.data_home ? c.data_home : "unset") << ", " << (c.home ? c.home : "unset");
  }
}

GtkWidget* toplevel_titled(const std::string& title) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    const char* shown = gtk_window_get_title(GTK_WINDOW(item->data));
    if (shown != nullptr && title == shown) found = GTK_WIDGET(item->data);
  }
  g_list_free(toplevels);
  return found;
}

TEST(WebViewRecord, LivesAsLongAsTheEngineHoldsItsCallbacks) {
  auto made = create_backend();
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Backend>>(made));
  auto backend = std::move(std::get<std::unique_ptr<Backend>>(made));
  WindowDefinition definition;
  definition.title = "record lifetime";
  definition.visible = false;
  ASSERT_FALSE(backend->create_window(definition, nullptr));
  // The record's callbacks hold `token`: it lives exactly as long as the record.
  auto token = std::make_shared<int>(0);
  WebViewSpec spec;
  spec.start_url = "about:blank";
  spec.answer_local = [token](std::string_view) { return LocalAnswer{}; };
  spec.on_message = [token](std::string_view, std::string_view) { return std::nullopt; };
  ASSERT_FALSE(backend->create_webview(definition.label, std::move(spec)));
  const std::weak_ptr<int> record_alive = token;
  token.reset();

  // The engine may still call the scheme handler and the script-message handler while it holds
  // the view's context and content manager, which can outlive the window.
  GtkWidget* window = toplevel_titled(definition.title);
  ASSERT_NE(window, nullptr);
  WebKitWebView* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  GObjectPtr<WebKitWebContext> context(
      WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_view_get_context(view))));
  GObjectPtr<WebKitUserContentManager> content(
      WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
  backend->destroy_window(definition.label);
  EXPECT_EQ(toplevel_titled(definition.title), nullptr);
  EXPECT_FALSE(record_alive.expired());

  // Once the engine lets them go, the record goes too.
  context.reset();
  content.reset();
  EXPECT_TRUE(record_alive.expired());
}

}  // namespace
}  // namespace platform::detail
