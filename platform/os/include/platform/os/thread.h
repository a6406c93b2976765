// The operating system's threads, for the program's own short-lived threads.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace platform {

using ThreadMain = void (*)(void* argument);

// A started thread that has not been joined yet.
struct OsThread {
  void* native = nullptr;
};

// Starts `main(argument)` on a new thread whose stack of `stack_size` bytes is reserved, not
// committed. On failure: the debugging description of the operating system's error.
std::variant<OsThread, std::string> start_os_thread(ThreadMain main, void* argument,
                                                    std::size_t stack_size);

// Waits without a time-out for the thread to end and releases its handle. A failed wait is fatal.
void join_os_thread(OsThread thread);

// On the new thread: gives it `name` where the system offers thread names, and reserves stack
// for reporting a stack overflow.
void describe_current_os_thread(const std::string& name);

}  // namespace platform
