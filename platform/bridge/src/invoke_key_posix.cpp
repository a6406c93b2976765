/*
 * Fills the key from getrandom, looping over partial reads and retrying interrupted calls until
 * all bytes are drawn.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/bridge/invoke_key.h"
#include "platform/os/failure.h"

namespace platform {

InvokeKey InvokeKey::generate() {
  std::array<std::uint8_t, kBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // EINTR means a signal interrupted the call; drawing simply resumes.
      if (errno == EINTR) continue;
      fatal(std::string("unable to draw the invoke key: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return from_bytes(bytes);
}

}  // namespace platform
