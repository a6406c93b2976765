/*
 * Backs the allocator on POSIX: malloc for default alignment, posix_memalign above it, free for
 * both, and abort as fail-fast.
 */
#include <cstdlib>

#include "allocation_os.h"

namespace platform::detail {

void* os_allocate(std::size_t size, std::size_t alignment) noexcept {
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* block = nullptr;
  return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void os_free(void* block, std::size_t) noexcept {
  std::free(block);
}

void fail_fast() noexcept {
  std::abort();
}

}  // namespace platform::detail
