// The program's start-up with a run-event handler that prints each event, so that a test can see
// their order.
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "main/context_thread.h"
#include "platform/core/app.h"
#include "platform/os/thread_handle.h"

// Mirrors the program's start-up but builds the platform itself, to install the printing handler.
// It returns the event loop's exit code instead of running the app.
int main() {
  platform::set_current_thread(platform::make_thread_handle("main"));
  platform::Builder builder;
  builder.on_run_event([](platform::App&, platform::RunEvent& event) {
    // Indexed by the event kind's integer value, so the order of names must follow the order of
    // the enumerators.
    static const char* names[] = {"ready", "close requested", "destroyed", "exit requested", "exit",
                                  "drag"};
    static const char* drag_kinds[] = {"entered", "over", "dropped", "left"};
    std::printf("%s", names[static_cast<int>(event.kind)]);
    if (event.drag_drop) std::printf(" %s", drag_kinds[static_cast<int>(event.drag_drop->kind)]);
    if (!event.window_label.empty()) std::printf(" %s", event.window_label.c_str());
    if (event.exit_code) std::printf(" %d", *event.exit_code);
    if (event.drag_drop) {
      std::printf(" at %.0f,%.0f", event.drag_drop->x, event.drag_drop->y);
      for (const std::string& path : event.drag_drop->paths) std::printf(" %s", path.c_str());
    }
    std::printf("\n");
    // Each event is flushed at once, so a test reading the pipe sees every line as it happens.
    std::fflush(stdout);
  });
  auto shell = std::move(builder).setup(lumeta::build_context_on_thread());
  // A failed setup exits with 101, the same status the program uses for fatal failures.
  if (!std::holds_alternative<platform::App>(shell)) return 101;
  return std::move(std::get<platform::App>(shell)).run_event_loop();
}
