// The shell platform's entry points: a builder with defaults, the set-up with an application
// context, and the run of the event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/context/context.h"

namespace platform {

class App;

enum class RunEventKind { kReady, kCloseRequested, kDestroyed, kExitRequested, kExit, kDragDrop };

// Files dragged onto a window's client area, as the shell's own file-drop handling sees them. The
// web view never takes such a drop itself.
struct DragDropEvent {
  enum class Kind { kEntered, kOver, kDropped, kLeft };
  Kind kind;
  std::vector<std::string> paths = {};  // entered and dropped: the files' paths, UTF-8
  double x = 0;                         // entered, over and dropped: the cursor in the client area,
  double y = 0;                         // in logical pixels
};

// An event of the run. Close requests and exit requests carry an answer channel: a handler that
// sets `prevent` keeps the window open or the loop running.
struct RunEvent {
  RunEventKind kind;
  std::string window_label = {};      // close request, destruction and drag-and-drop
  std::optional<int> exit_code = {};  // exit request (absent: the last window went) and exit
  bool prevent = false;
  std::optional<DragDropEvent> drag_drop = {};  // a window's drag-and-drop event
};

using RunEventHandler = std::function<void(App&, RunEvent&)>;

// A set-up error; its debugging description names the step that failed.
struct SetupError {
  std::string debug_description;
};

class Builder {
 public:
  // The platform's defaults: no command, module, hook or listener of the program's own. Draws a
  // fresh invoke key for this run and prepares the bridge script with it.
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  // A handler for the run events (the defaults have none).
  Builder& on_run_event(RunEventHandler handler);

  // Sets the shell up with `context`: the shared manager takes the context over, the event loop
  // is created on this thread (and the web view runtime probed once), and the built-in modules
  // are registered. The first step that fails gives the set-up error.
  std::variant<App, SetupError> setup(ApplicationContext context) &&;

  // The defaults themselves, opaque outside the platform.
  struct Defaults;

 private:
  std::unique_ptr<Defaults> defaults_;
};

class App {
 public:
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  // Runs the event loop on this (the main) thread and ends the process with its exit code.
  // A fatal failure while windows are created unwinds out of it as FatalFailure.
  [[noreturn]] void run() &&;

  // Runs the event loop and returns its exit code instead of ending the process.
  int run_event_loop() &&;

  const ApplicationContext& context() const;

  struct State;

 private:
  friend class Builder;
  explicit App(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
