#pragma once

#include "main/context_thread.h"

namespace lumeta {

// The program's main function: sets the shell platform up with its defaults, has the application
// context built on the context-creation thread, completes the set-up with it and runs the event
// loop, which ends the process. Never returns; a fatal failure unwinds out of it.
[[noreturn]] void run_shell();

// The same with the seams of the context-creation step given (tests inject faults there).
[[noreturn]] void run_shell(const ContextSeams& seams);

}  // namespace lumeta
