/*
 * Writes the whole buffer to standard error, resuming after partial writes and interrupted calls,
 * and stops quietly on any other failure.
 */
#include <unistd.h>

#include <cerrno>

#include "stderr_writer.h"

namespace platform::detail {

void write_stderr(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace platform::detail
