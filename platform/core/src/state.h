// The set-up shell: the shared manager (which owns the application context), the event loop's
// backend, the registered modules and the window store.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/bridge/command_bridge.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/script.h"
#include "platform/core/app.h"
#include "platform/core/backend.h"

namespace platform {

struct Builder::Defaults {
  // A fresh key for this run, and the bridge script prepared with it.
  InvokeKey invoke_key = InvokeKey::generate();
  std::string bridge_script = platform::bridge_script(invoke_key, detail::bridge_post_function());
  RunEventHandler run_event_handler;
};

// Creates the event loop on the calling thread and probes the web view runtime once: the linked
// backend's detail::create_backend, or a fake in tests.
using CreateBackend = std::function<std::variant<std::unique_ptr<detail::Backend>, std::string>()>;

struct App::State : detail::LoopHost {
  ApplicationContext context;
  std::unique_ptr<Builder::Defaults> defaults;
  std::unique_ptr<detail::Backend> backend;
  std::unique_ptr<CommandBridge> bridge;
  // Built-in modules in registration order, each with its section of the module configuration.
  std::vector<std::pair<std::string, const std::string*>> modules;
  std::set<std::string> windows;  // the window store: labels of the open windows
  bool setup_ran = false;
  App* app = nullptr;  // the App that runs the loop, while it runs

  // The shared manager: takes the context over.
  State(ApplicationContext&& context, std::unique_ptr<Builder::Defaults> defaults);

  // The set-up, in this order: the shared manager takes `context` over (only then is it moved
  // from), the event loop is created with its one runtime probe, the built-in modules are
  // registered. The first step that fails gives the set-up error.
  static std::variant<std::unique_ptr<State>, SetupError> set_up(
      ApplicationContext&& context, std::unique_ptr<Builder::Defaults> defaults,
      const CreateBackend& create_backend);

  // Wraps a state into its App (the builder's set-up and tests).
  static App wrap(std::unique_ptr<State> state) { return App(std::move(state)); }

  void on_ready() override;
  void on_close_requested(const std::string& label) override;
  void on_destroyed(const std::string& label) override;
  void on_drag_drop(const std::string& label, DragDropEvent event) override;

  void raise(RunEvent& event);
  void create_window(const WindowDefinition& definition);
  int run_loop();
};

}  // namespace platform
