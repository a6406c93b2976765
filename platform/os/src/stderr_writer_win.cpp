#include <windows.h>

#include "stderr_writer.h"

namespace platform::detail {

// A program of the windowed subsystem has a standard error handle only when its parent
// redirected it; without one the text goes nowhere.
void write_stderr(const char* data, std::size_t size) noexcept {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    size -= written;
  }
}

}  // namespace platform::detail
