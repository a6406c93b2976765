// Raw, unbuffered writes to standard error that never allocate (safe when memory is exhausted).
#pragma once

#include <cstddef>

namespace platform::detail {

void write_stderr(const char* data, std::size_t size) noexcept;

}  // namespace platform::detail
