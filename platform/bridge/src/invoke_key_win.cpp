// windows.h first: bcrypt.h relies on its types.
#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <string>

#include "platform/bridge/invoke_key.h"
#include "platform/os/failure.h"

namespace platform {

InvokeKey InvokeKey::generate() {
  std::array<std::uint8_t, kBytes> bytes{};
  NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    fatal(std::string("unable to draw the invoke key: BCryptGenRandom failed with ") + code);
  }
  return from_bytes(bytes);
}

}  // namespace platform
