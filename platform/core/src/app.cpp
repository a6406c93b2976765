/*
 * Builds the shell's shared state from an application context and then drives it through the
 * backend's event loop. Builder::setup passes the context and the builder defaults to
 * App::State::set_up, which creates the backend and records the built-in module sections, and then
 * wraps the state in an App. During the run, State acts as the loop host: ready creates the
 * configured windows, and close and destroy callbacks become run events that the program's handler
 * may prevent. Once the last window is gone, the loop is asked to quit.
 */
#include "platform/core/app.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/local_origin/answer.h"
#include "platform/local_origin/web_address.h"
#include "platform/os/failure.h"
#include "platform/os/profile_folder.h"
#include "state.h"

namespace platform {
namespace {

// The web engine's own arguments; the window asks for none of its own and autoplay stays off.
constexpr std::string_view kBrowserArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

constexpr std::string_view kMissingRuntime =
    "runtime error: Could not find the webview runtime, make sure it is installed";

// The built-in modules in registration order; the internal channel module comes last.
constexpr std::string_view kModules[] = {"path",      "event", "window", "webview", "app",
                                         "resources", "image", "menu",   "channel"};

}  // namespace

Builder::Builder() : defaults_(std::make_unique<Defaults>()) {}

Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::on_run_event(RunEventHandler handler) {
  defaults_->run_event_handler = std::move(handler);
  return *this;
}

// The rvalue qualifier and the move of defaults_ into the state mean that a builder sets up only
// once.
std::variant<App, SetupError> Builder::setup(ApplicationContext context) && {
  auto state = App::State::set_up(std::move(context), std::move(defaults_), detail::create_backend);
  if (auto* error = std::get_if<SetupError>(&state)) return std::move(*error);
  return App::State::wrap(std::move(std::get<std::unique_ptr<App::State>>(state)));
}

std::variant<std::unique_ptr<App::State>, SetupError> App::State::set_up(
    ApplicationContext&& context, std::unique_ptr<Builder::Defaults> defaults,
    const CreateBackend& create_backend) {
  // The shared manager takes the context over.
  auto state = std::make_unique<State>(std::move(context), std::move(defaults));
  // The installed web view runtime is used (the configuration names no runtime folder). The
  // event loop is created on this thread, which probes the runtime once.
  auto backend = create_backend();
  // A backend failure becomes a set-up error prefixed with "event loop: ", and the partly built
  // state is destroyed.
  if (auto* error = std::get_if<std::string>(&backend)) {
    return SetupError{"event loop: " + *error};
  }
  state->backend = std::move(std::get<std::unique_ptr<detail::Backend>>(backend));
  // One entry per built-in name, in kModules order, holding a pointer to that module's JSON
  // settings text, or null when the configuration has no section for it. These pointers stay valid
  // because the context lives inside the heap-allocated state.
  for (std::string_view name : kModules) {
    const auto& sections = state->context.config.modules;
    const auto section = sections.find(std::string(name));
    state->modules.emplace_back(std::string(name),
                                section == sections.end() ? nullptr : &section->second);
  }
  return state;
}

// The bridge is built from the members defaults and context, so both must be declared in State
// before bridge.
App::State::State(ApplicationContext&& context_in, std::unique_ptr<Builder::Defaults> defaults_in)
    : context(std::move(context_in)),
      defaults(std::move(defaults_in)),
      bridge(std::make_unique<CommandBridge>(defaults->invoke_key, context.authority,
                                             std::string(detail::local_origin()))) {}

// Events reach the program's handler only when one is set; run_event_loop sets app before the loop
// can raise any event.
void App::State::raise(RunEvent& event) {
  if (defaults->run_event_handler) defaults->run_event_handler(*app, event);
}

// The windows are created before the assets are set up and before the ready event is raised.
void App::State::on_ready() {
  setup_ran = true;
  for (const WindowDefinition& definition : context.config.app.windows) {
    if (definition.create) create_window(definition);
  }
  context.assets->set_up(*app);
  RunEvent ready{.kind = RunEventKind::kReady};
  raise(ready);
}

void App::State::create_window(const WindowDefinition& definition) {
  // Each failing step's description is handed to fatal behind the prefix "Failed to setup app: ".
  const auto fail = [](std::string_view description) {
    fatal(std::string("Failed to setup app: ").append(description));
  };
  const DefaultWindowIcon* icon =
      context.default_window_icon ? &*context.default_window_icon : nullptr;
  if (auto error = backend->create_window(definition, icon)) fail(*error);
  // The label is recorded only after the native window exists, so on_destroyed can remove it
  // later.
  windows.insert(definition.label);

  detail::WebViewSpec spec;
  spec.start_url = detail::start_address(detail::local_origin(), definition.url);
  if (definition.data_directory) {
    spec.data_folder = *definition.data_directory;
  } else if (auto base = backend->local_data_folder()) {
    spec.data_folder = detail::join_path(*base, context.config.identifier);
  }
  // The folder is checked before ensure_folder creates it, so a folder that is rejected is never
  // created.
  if (spec.data_folder) {
    if (auto error = backend->profile_folder_error(*spec.data_folder)) fail(*error);
    if (auto error = detail::ensure_folder(*spec.data_folder)) fail(*error);
  }
  // This check runs after the native window and the profile folder already exist; the dialog
  // blocks until it is dismissed, and then set-up fails.
  if (!backend->runtime_available()) {
    backend->show_missing_runtime_dialog();
    fail(kMissingRuntime);
  }
  spec.browser_arguments = std::string(kBrowserArguments);
  spec.bridge_script = defaults->bridge_script;
  const Assets* assets = context.assets.get();
  const std::string origin(detail::local_origin());
  // This may run on any thread, so it captures a copy of the origin and a pointer to the assets,
  // which must outlive every web view.
  spec.answer_local = [assets, origin](std::string_view url) {
    return answer_local_request(*assets, url, origin);
  };
  CommandBridge* command_bridge = bridge.get();
  const std::string label = definition.label;
  // The window's label fills both caller fields next to the page address, so the bridge sees which
  // window and which page sent each message.
  spec.on_message = [command_bridge, label](std::string_view message, std::string_view page) {
    return command_bridge->handle_message(message, CallerInfo{label, label, page});
  };
  if (auto error = backend->create_webview(definition.label, std::move(spec))) fail(*error);
}

void App::State::on_close_requested(const std::string& label) {
  RunEvent close{.kind = RunEventKind::kCloseRequested, .window_label = label};
  raise(close);
  // Unless a handler sets prevent, the window is destroyed, and the backend then reports
  // on_destroyed.
  if (!close.prevent) backend->destroy_window(label);
}

void App::State::on_destroyed(const std::string& label) {
  windows.erase(label);
  RunEvent destroyed{.kind = RunEventKind::kDestroyed, .window_label = label};
  raise(destroyed);
  // Exit is requested only when the last window is gone; if that request is prevented, the loop
  // keeps running with no windows.
  if (!windows.empty()) return;
  RunEvent exit_requested{.kind = RunEventKind::kExitRequested};
  raise(exit_requested);
  if (!exit_requested.prevent) backend->quit(0);
}

void App::State::on_drag_drop(const std::string& label, DragDropEvent event) {
  RunEvent drag{
      .kind = RunEventKind::kDragDrop, .window_label = label, .drag_drop = std::move(event)};
  raise(drag);
}

int App::State::run_loop() {
  // Returns once quit or an outside quit message ends the loop; the exit event then carries that
  // code.
  const int code = backend->run(*this);
  RunEvent exit{.kind = RunEventKind::kExit, .exit_code = code};
  raise(exit);
  backend->release_all();
  return code;
}

App::App(std::unique_ptr<State> state) : state_(std::move(state)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

const ApplicationContext& App::context() const {
  return state_->context;
}

int App::run_event_loop() && {
  // Loop callbacks raise events with *app, so the App must not move while the loop runs.
  state_->app = this;
  return state_->run_loop();
}

void App::run() && {
  const int code = std::move(*this).run_event_loop();
  // Ends the process with the loop's exit code, so run never returns.
  std::exit(code);
}

}  // namespace platform
