// The shell core's window set-up, close and exit handling, driven through a fake backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/local_origin/web_address.h"
#include "platform/os/failure.h"
#include "state.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The log shared by the fakes and the event handler. note() dereferences it without a check, so
// every note needs it set; tests set it before acting and clear it afterwards.
std::vector<std::string>* g_log = nullptr;

void note(std::string line) {
  g_log->push_back(std::move(line));
}

class FakeAssets final : public Assets {
 public:
  // Assets can be destroyed after a test has cleared the log, so this note is skipped when no log
  // is set.
  ~FakeAssets() override {
    if (g_log) note("assets released");
  }
  void set_up(App&) override { note("assets set_up"); }
  std::optional<std::vector<std::uint8_t>> get_page(std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::pair<std::string_view, PageBytes>> iterate_pages() const override { return {}; }
  std::vector<ContentSecurityHash> page_hashes(std::string_view) const override { return {}; }
};

// A backend whose public fields choose what each call returns, and which records its calls in
// order in the shared log.
class FakeBackend final : public detail::Backend {
 public:
  bool runtime = true;
  std::optional<std::string> data_home;
  detail::Failure window_failure;
  detail::Failure folder_refused;
  // Set only by run(); destroy_window calls back through it, so destroy_window works only inside
  // run().
  detail::LoopHost* host = nullptr;
  detail::WebViewSpec last_spec;
  // The visibility contract: create_window makes a hidden window, create_webview shows it.
  std::set<std::string> shown;

  bool runtime_available() const override { return runtime; }
  std::optional<std::string> local_data_folder() const override { return data_home; }
  // Returns the same refusal for every path, so one field fails or passes every profile folder.
  detail::Failure profile_folder_error(const std::string&) const override { return folder_refused; }
  detail::Failure create_window(const WindowDefinition& definition,
                                const DefaultWindowIcon* icon) override {
    note("create_window " + definition.label + (icon ? " with icon" : ""));
    return window_failure;
  }
  detail::Failure create_webview(const std::string& label, detail::WebViewSpec spec) override {
    note("create_webview " + label + " " + spec.start_url);
    shown.insert(label);
    last_spec = std::move(spec);
    return std::nullopt;
  }
  void show_missing_runtime_dialog() override { note("dialog"); }
  void destroy_window(const std::string& label) override {
    note("destroy_window " + label);
    host->on_destroyed(label);
  }
  // Plays a short loop: one ready, then one close request for "main", then returns the code quit()
  // stored, or -1 if quit() was never called.
  int run(detail::LoopHost& loop_host) override {
    host = &loop_host;
    loop_host.on_ready();
    loop_host.on_close_requested("main");
    return exit_code;
  }
  void quit(int code) override {
    note("quit " + std::to_string(code));
    exit_code = code;
  }
  void release_all() override { note("release_all"); }
  int exit_code = -1;
};

ApplicationContext test_context() {
  // Two windows: "main", which is created at start, and "later", which has create set to false and
  // so must never appear on ready. The identifier becomes the profile folder name, and the 1×1
  // icon makes create_window log "with icon".
  WindowDefinition main_window;
  main_window.label = "main";
  WindowDefinition later = main_window;
  later.label = "later";
  later.create = false;
  ApplicationContext context{ShellConfig{},
                             std::make_unique<FakeAssets>(),
                             DefaultWindowIcon{1, 1, {1, 2, 3, 4}},
                             std::nullopt,
                             PackageIdentity{},
                             CommandAuthority(PermissionCatalog{}, PermissionSet{}),
                             std::nullopt};
  context.config.identifier = "com.example.app";
  context.config.app.windows = {main_window, later};
  return context;
}

using BackendOrError = std::variant<std::unique_ptr<detail::Backend>, std::string>;

// Builds an App::State with a FakeBackend, keeping raw pointers to both, and logs every run event.
// The handler answers close requests with keep_open and exit requests with keep_running.
class ShellCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    // A randomly named folder under the temp directory serves as the data home, and TearDown
    // removes it.
    folder = std::filesystem::temp_directory_path() /
             ("lumeta-core-" + std::to_string(std::random_device{}()));
    auto defaults = std::make_unique<Builder::Defaults>();
    defaults->run_event_handler = [this](App&, RunEvent& event) {
      // Indexed by the numeric value of event.kind, so this order must match RunEventKind.
      static const char* names[] = {"ready", "close requested", "destroyed", "exit requested",
                                    "exit"};
      std::string line = std::string("event ") + names[static_cast<int>(event.kind)];
      if (!event.window_label.empty()) line += " " + event.window_label;
      if (event.exit_code) line += " " + std::to_string(*event.exit_code);
      note(line);
      if (event.kind == RunEventKind::kCloseRequested) event.prevent = keep_open;
      if (event.kind == RunEventKind::kExitRequested) event.prevent = keep_running;
    };
    auto made = App::State::set_up(test_context(), std::move(defaults), [this]() -> BackendOrError {
      auto fake = std::make_unique<FakeBackend>();
      backend = fake.get();
      return fake;
    });
    // std::get throws if set_up returned an error, which fails the test.
    auto& owned = std::get<std::unique_ptr<App::State>>(made);
    state = owned.get();
    // wrap takes ownership, `state` still points at the same object, and state->app is set so code
    // inside the state can reach the App.
    app.emplace(App::State::wrap(std::move(owned)));
    state->app = &*app;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    g_log = nullptr;
  }

  std::vector<std::string> log;
  std::filesystem::path folder;
  FakeBackend* backend = nullptr;
  bool keep_open = false;
  bool keep_running = false;
  App::State* state = nullptr;
  std::optional<App> app;
};

TEST_F(ShellCoreTest, ReadyCreatesWindowsThenAssetsThenRaisesReady) {
  // The missing "a" and "b" folders must be created on the way to the profile folder.
  backend->data_home = (folder / "a" / "b").string();
  state->on_ready();
  const std::string origin(detail::local_origin());
  EXPECT_THAT(log,
              ElementsAre("create_window main with icon", "create_webview main " + origin + "/",
                          "assets set_up", "event ready"));
  EXPECT_TRUE(state->setup_ran);
  EXPECT_THAT(backend->shown, ElementsAre("main"));
  // The profile folder is the data folder joined with the identifier, created with its parents.
  ASSERT_TRUE(backend->last_spec.data_folder);
  EXPECT_EQ(std::filesystem::path(*backend->last_spec.data_folder),
            folder / "a" / "b" / "com.example.app");
  EXPECT_TRUE(std::filesystem::is_directory(*backend->last_spec.data_folder));
  // The browser arguments are compared as one exact string.
  EXPECT_EQ(backend->last_spec.browser_arguments,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection");
  EXPECT_THAT(backend->last_spec.bridge_script, HasSubstr(state->defaults->invoke_key.text()));
}

TEST_F(ShellCoreTest, ExistingProfileFolderIsKeptAndUnresolvableOneIsNotPassed) {
  backend->data_home = folder.string();
  std::filesystem::create_directories(folder / "com.example.app");
  std::ofstream(folder / "com.example.app" / "kept") << "earlier run";
  state->on_ready();
  EXPECT_TRUE(std::filesystem::exists(folder / "com.example.app" / "kept"));

  log.clear();
  backend->data_home.reset();
  // create_window can be called directly for a single definition, outside on_ready.
  state->create_window(state->context.config.app.windows[0]);
  EXPECT_FALSE(backend->last_spec.data_folder.has_value());
}

TEST_F(ShellCoreTest, MissingRuntimeShowsDialogThenFails) {
  backend->runtime = false;
  try {
    state->on_ready();
    FAIL() << "no failure";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.message(),
              "Failed to setup app: runtime error: Could not find the webview runtime, make sure "
              "it is installed");
  }
  // The window exists before the runtime check, no webview is made, and the dialog comes before
  // the failure is thrown.
  EXPECT_THAT(log, ElementsAre("create_window main with icon", "dialog"));
}

// Each case puts a file where a folder must go: either the profile folder itself, or "x", which
// becomes a parent of the data home "x/y". The runtime is missing too, and no "dialog" appears,
// which shows the folder failure comes first. The "(error " text is only matched as a substring.
TEST_F(ShellCoreTest, ProfileFolderFailureFailsBeforeAnyDialogAndShowsNoWindow) {
  struct Case {
    const char* name;
    std::filesystem::path file;  // a file where a folder belongs, relative to the data home
    const char* description;
  } cases[] = {
      {"the folder itself", "com.example.app", "(error "},
      {"a parent of the data home", "x", "(error "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    backend->shown.clear();
    // Clearing the windows lets "main" be created again in the next case.
    state->windows.clear();
    backend->runtime = false;
    backend->data_home = (c.file == "x" ? folder / "x" / "y" : folder).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / c.file) << "a file where a folder belongs";
    try {
      state->on_ready();
      FAIL() << "no failure";
    } catch (const FatalFailure& failure) {
      EXPECT_THAT(failure.message(), ::testing::StartsWith("Failed to setup app: "));
      EXPECT_THAT(failure.message(), HasSubstr(c.description));
    }
    EXPECT_THAT(log, ElementsAre("create_window main with icon"));
    EXPECT_TRUE(backend->shown.empty());
  }
}

TEST_F(ShellCoreTest, ProfileFolderThatTheBackendRefusesFailsBeforeAnythingIsCreated) {
  backend->data_home = (folder / "a" / "b").string();
  backend->folder_refused = "the profile folder's path is not valid UTF-8: x";
  try {
    state->on_ready();
    FAIL() << "no failure";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.message(),
              "Failed to setup app: the profile folder's path is not valid UTF-8: x");
  }
  // The refusal comes before any folder is created, so not even "a" exists.
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_THAT(log, ElementsAre("create_window main with icon"));
}

TEST_F(ShellCoreTest, WindowThatCannotBeCreatedFails) {
  backend->window_failure = "no display for the window";
  try {
    state->on_ready();
    FAIL() << "no failure";
  } catch (const FatalFailure& failure) {
    // The backend's message is passed on after the "Failed to setup app: " prefix.
    EXPECT_EQ(failure.message(), "Failed to setup app: no display for the window");
  }
}

TEST_F(ShellCoreTest, ClosingTheLastWindowExitsWithZeroAfterTheExitEvent) {
  // Closing the only window destroys it, raises exit requested, quits with 0, raises exit with
  // that code and releases the backend last; run() returns the stored 0.
  EXPECT_EQ(state->run_loop(), 0);
  const std::string origin(detail::local_origin());
  EXPECT_THAT(log,
              ElementsAre("create_window main with icon", "create_webview main " + origin + "/",
                          "assets set_up", "event ready", "event close requested main",
                          "destroy_window main", "event destroyed main", "event exit requested",
                          "quit 0", "event exit 0", "release_all"));
  EXPECT_TRUE(state->windows.empty());
}

TEST_F(ShellCoreTest, AnsweredCloseRequestKeepsTheWindow) {
  keep_open = true;
  // Nothing is destroyed, so "main" stays in the window set.
  state->run_loop();
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("destroy_window main")));
  EXPECT_EQ(state->windows.count("main"), 1u);
}

TEST_F(ShellCoreTest, AnsweredExitRequestKeepsTheLoopRunning) {
  keep_running = true;
  // The exit request is raised but answered, so quit is never called, although the window is
  // already gone.
  state->run_loop();
  EXPECT_THAT(log, ::testing::Contains("event exit requested"));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::StartsWith("quit"))));
  EXPECT_TRUE(state->windows.empty());
}

// The factory runs only after the context has been moved into the manager, which shows as null
// assets in the moved-from local. Modules are then registered in a fixed order of nine names.
TEST(ShellCoreSetUp, ManagerTakesTheContextThenTheLoopIsCreatedThenModulesAreRegistered) {
  ApplicationContext context = test_context();
  context.config.modules = {{"window", "{\"a\":1}"}};
  std::vector<std::string> steps;
  auto made = App::State::set_up(std::move(context), std::make_unique<Builder::Defaults>(),
                                 [&]() -> BackendOrError {
                                   // A moved-from context holds no assets any more.
                                   steps.push_back(context.assets ? "loop, context not yet taken"
                                                                  : "loop, context in the manager");
                                   return std::make_unique<FakeBackend>();
                                 });
  EXPECT_THAT(steps, ElementsAre("loop, context in the manager"));
  auto& state = std::get<std::unique_ptr<App::State>>(made);
  ASSERT_NE(state->backend, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, section] : state->modules) {
    names.push_back(name);
    // A module's section points at the config entry of the same name when one exists, and is null
    // otherwise.
    EXPECT_EQ(section, name == "window" ? &state->context.config.modules.at("window") : nullptr)
        << name;
  }
  EXPECT_THAT(names, ElementsAre("path", "event", "window", "webview", "app", "resources", "image",
                                 "menu", "channel"));
}

TEST(ShellCoreSetUp, LoopThatCannotBeCreatedReleasesTheContextWithTheManager) {
  std::vector<std::string> log;
  // This test has no fixture, so it sets the shared log itself and clears it at the end.
  g_log = &log;
  ApplicationContext context = test_context();
  auto made = App::State::set_up(std::move(context), std::make_unique<Builder::Defaults>(),
                                 []() -> BackendOrError {
                                   note("create loop");
                                   return std::string("no display");
                                 });
  ASSERT_TRUE(std::holds_alternative<SetupError>(made));
  // A factory error string is wrapped with an "event loop: " prefix, and the assets are released
  // before set_up returns.
  EXPECT_EQ(std::get<SetupError>(made).debug_description, "event loop: no display");
  EXPECT_EQ(context.assets, nullptr);
  EXPECT_THAT(log, ElementsAre("create loop", "assets released"));
  g_log = nullptr;
}

// A relative page, with or without a leading slash, is joined to the origin, and "index.html" maps
// to the root "/". A page that is already a full address is used unchanged.
TEST(StartAddress, FollowsTheStartPage) {
  struct Case {
    const char* page;
    const char* address;
  } cases[] = {{"index.html", "http://o.localhost/"},
               {"/index.html", "http://o.localhost/"},
               {"docs/a.html", "http://o.localhost/docs/a.html"},
               {"https://example.com/x", "https://example.com/x"}};
  for (const auto& c : cases) {
    EXPECT_EQ(detail::start_address("http://o.localhost", c.page), c.address) << c.page;
  }
}

}  // namespace
}  // namespace platform
