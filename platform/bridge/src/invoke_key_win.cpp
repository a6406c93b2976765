// windows.h first: bcrypt.h relies on its types.
#include <windows.h>

#include <bcrypt.h>

#include <string>

#include "platform/bridge/invoke_key.h"
#include "platform/os/failure.h"
#include "platform/os/wide_text.h"

namespace platform {

InvokeKey InvokeKey::generate() {
  std::array<std::uint8_t, kBytes> bytes{};
  // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system's preferred
  // generator and fills the whole buffer in one call.
  NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  // NTSTATUS values below zero are failures, and the fatal message shows the status code in
  // hexadecimal.
  if (status < 0) {
    fatal("unable to draw the invoke key: BCryptGenRandom failed with " +
          win::hex_code(static_cast<std::uint32_t>(status)));
  }
  return from_bytes(bytes);
}

}  // namespace platform
