/*
 * Starts and joins Win32 threads the same way as on POSIX: a heap block carries the entry function
 * to a trampoline that frees it first. Joining waits without limit and then closes the handle.
 * Naming sets a thread description where the system offers one and reserves stack for reporting an
 * overflow.
 */
#include <windows.h>

#include <string>

#include "error.h"
#include "platform/os/failure.h"
#include "platform/os/thread.h"
#include "platform/os/wide_text.h"

namespace platform {
namespace {

struct Start {
  ThreadMain main;
  void* argument;
};

DWORD WINAPI trampoline(void* raw) {
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.main(start.argument);
  return 0;
}

}  // namespace

std::variant<OsThread, std::string> start_os_thread(ThreadMain main, void* argument,
                                                    std::size_t stack_size) {
  auto* start = new Start{main, argument};
  // With this flag stack_size is the reserved, not the committed, size; 0 takes the executable's
  // default.
  const HANDLE thread = CreateThread(nullptr, stack_size, &trampoline, start,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    // Read first, before another call can replace the last error.
    const DWORD error = GetLastError();
    delete start;
    return detail::describe_os_error(static_cast<int>(error));
  }
  return OsThread{thread};
}

void join_os_thread(OsThread thread) {
  const HANDLE handle = static_cast<HANDLE>(thread.native);
  if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) {
    const DWORD error = GetLastError();
    // Closed on the failure path too, so the handle is closed on both paths before this function
    // ends or calls fatal.
    CloseHandle(handle);
    fatal("failed to join thread: " + detail::describe_os_error(static_cast<int>(error)));
  }
  CloseHandle(handle);
}

void describe_current_os_thread(const std::string& name) {
  // SetThreadDescription exists from Windows 10 version 1607 on: looked up, not imported.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // kernel32 is loaded in every process, so this lookup takes no reference and needs no
  // FreeLibrary.
  if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    // GetCurrentThread gives a pseudo-handle that needs no closing.
    if (set_description != nullptr) set_description(GetCurrentThread(), win::to_wide(name).c_str());
  }
  // Stack kept back for reporting a stack overflow on this thread.
  ULONG guarantee = 0x5000;
  SetThreadStackGuarantee(&guarantee);
}

}  // namespace platform
