#pragma once

#include "main/context_thread.h"

namespace lumeta {

// Names the main thread "main", runs run_shell on it and turns a fatal failure that unwinds out
// of it into exit status 101. Returns only with that status. Tests pass seams with faults.
int process_entry(const ContextSeams& seams = {});

}  // namespace lumeta
