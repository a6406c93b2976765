/*
 * The platform Builder is created before the context is built. setup consumes both and yields
 * either an App, whose run ends the process, or a SetupError, which is turned into a fatal
 * failure.
 */
#include "main/run_shell.h"

#include <string>
#include <utility>
#include <variant>

#include "platform/core/app.h"
#include "platform/os/failure.h"

namespace lumeta {

void run_shell() {
  run_shell(ContextSeams{});
}

void run_shell(const ContextSeams& seams) {
  platform::Builder defaults;
  platform::ApplicationContext context = build_context_on_thread(seams);
  auto shell = std::move(defaults).setup(std::move(context));
  if (auto* error = std::get_if<platform::SetupError>(&shell)) {
    platform::fatal("error while running lumeta: " + error->debug_description);
  }
  std::move(std::get<platform::App>(shell)).run();
}

}  // namespace lumeta
