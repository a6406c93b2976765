/*
 * Starts, joins and names operating-system threads on Windows. start_os_thread hands a heap Start
 * record to the trampoline, which copies the record and frees it before calling the thread
 * function. join_os_thread waits for the thread and closes its handle. Win32 failures are reported
 * as text built from the error code and its system message, using UTF-8 and UTF-16 conversion in
 * both directions.
 */
#include <windows.h>

#include <string>

#include "main/os_thread.h"
#include "platform/failure.h"

namespace lumeta {
namespace {

struct Start {
  ThreadMain main;
  void* argument;
};

DWORD WINAPI trampoline(void* raw) {
  // The record is copied out and freed before main runs, so it does not depend on how main ends.
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.main(start.argument);
  return 0;
}

std::string utf8(const wchar_t* text, int length) {
  // The first call only measures; the string is then sized to that length and filled by the second
  // call. A size of zero or less gives an empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::string describe_last_error(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length > 0 ? utf8(message, static_cast<int>(length)) : std::string();
  if (message != nullptr) LocalFree(message);
  // Trims the line break and blanks that system messages end with, before the text is quoted.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return "Os { code: " + std::to_string(code) + ", message: \"" + text + "\" }";
}

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  }
  return out;
}

}  // namespace

std::variant<OsThread, std::string> start_os_thread(ThreadMain main, void* argument,
                                                     std::size_t stack_size) {
  auto* start = new Start{main, argument};
  // With this flag, stack_size sets the reserved stack rather than the committed one.
  const HANDLE thread = CreateThread(nullptr, stack_size, &trampoline, start,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    const DWORD error = GetLastError();
    // No thread took the record, so it is freed here.
    delete start;
    return describe_last_error(error);
  }
  return OsThread{thread};
}

void join_os_thread(OsThread thread) {
  const HANDLE handle = static_cast<HANDLE>(thread.native);
  if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) {
    const DWORD error = GetLastError();
    // The handle is closed on the failing path too, before platform::fatal.
    CloseHandle(handle);
    platform::fatal("failed to join thread: " + describe_last_error(error));
  }
  CloseHandle(handle);
}

void describe_current_os_thread(const std::string& name) {
  // SetThreadDescription exists from Windows 10 version 1607 on: looked up, not imported.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description != nullptr) set_description(GetCurrentThread(), wide(name).c_str());
  }
  // Also sets how much stack the system keeps available for handling a stack overflow on this
  // thread.
  ULONG guarantee = 0x5000;
  SetThreadStackGuarantee(&guarantee);
}

}  // namespace lumeta
