// The context-creation thread: the application context is built on a thread of its own with an
// 8 MiB stack while the main thread waits.
#pragma once

#include <cstddef>

#include "platform/context/context.h"
#include "platform/local_origin/asset_table.h"
#include "platform/os/thread.h"

namespace lumeta {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "context-builder";

using ContextBuilder = platform::ApplicationContext (*)(const platform::AssetTable& assets);
using ThreadStarter = std::variant<platform::OsThread, std::string> (*)(platform::ThreadMain, void*,
                                                                        std::size_t);

// The steps that tests replace to inject faults; the program uses the defaults.
struct ContextSeams {
  ContextBuilder build;
  ThreadStarter start_thread = &platform::start_os_thread;
  ContextSeams();
};

// Builds the application context on the context-creation thread and returns it. Does not come
// back when the thread cannot be started (fatal failure) or when building fails on it (the
// process ends at once with status 101).
platform::ApplicationContext build_context_on_thread(const ContextSeams& seams = {});

}  // namespace lumeta
