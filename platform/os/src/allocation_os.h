#pragma once

#include <cstddef>

namespace platform::detail {

// alignment 0 means the default alignment of malloc.
void* os_allocate(std::size_t size, std::size_t alignment) noexcept;
void os_free(void* block, std::size_t alignment) noexcept;
[[noreturn]] void fail_fast() noexcept;

}  // namespace platform::detail
