#include <malloc.h>
#include <windows.h>

#include <cstdlib>

#include "allocation_os.h"

namespace platform::detail {

// Blocks with a larger alignment than malloc's come from _aligned_malloc and must go back to
// _aligned_free; the alignment passed to delete tells which.
void* os_allocate(std::size_t size, std::size_t alignment) noexcept {
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return _aligned_malloc(size, alignment);
}

void os_free(void* block, std::size_t alignment) noexcept {
  if (alignment <= alignof(std::max_align_t)) {
    std::free(block);
  } else {
    _aligned_free(block);
  }
}

// The fail-fast service (interrupt 0x29 with the code in ECX), code 7 FAST_FAIL_FATAL_APP_EXIT:
// the process ends at once with STATUS_STACK_BUFFER_OVERRUN (0xC0000409), nothing unwound.
void fail_fast() noexcept {
  asm volatile("int $0x29" : : "c"(7) : "memory");
  __builtin_unreachable();
}

}  // namespace platform::detail
