#include "main/process_entry.h"

#include <exception>
#include <string>

#include "main/run_shell.h"
#include "platform/os/failure.h"
#include "platform/os/thread_handle.h"

namespace lumeta {

int process_entry(const ContextSeams& seams) {
  platform::set_current_thread(platform::make_thread_handle("main"));
  try {
    run_shell(seams);
  } catch (const platform::FatalFailure&) {
    // Already reported where it happened; everything owned has been released on the way here.
  } catch (const std::exception& error) {
    platform::write_failure_report(error.what());
  }
  return platform::kFatalExitStatus;
}

}  // namespace lumeta
