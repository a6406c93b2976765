// Runs work later on the calling thread's message loop, as the runtime's completions do.
#pragma once

#include <functional>

namespace fake_webview2 {

void post(std::function<void()> work);

}  // namespace fake_webview2
