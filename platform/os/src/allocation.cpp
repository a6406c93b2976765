// The program's global allocation functions. An allocation that cannot be met is never an error
// value: it writes "memory allocation of N bytes failed" (without allocating) and ends the process
// at once through the fail-fast service. A size past the largest allocation is the fatal failure
// "capacity overflow".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "allocation_os.h"
#include "platform/os/failure.h"
#include "stderr_writer.h"

namespace {

// Sizes above PTRDIFF_MAX are refused, so that the difference of any two pointers within one block
// fits in ptrdiff_t.
constexpr std::size_t kLargestAllocation = static_cast<std::size_t>(PTRDIFF_MAX);

// Builds the message in a stack buffer because allocating here would call back into the allocator
// that just failed. The 64 bytes hold the 21-byte prefix, at most 20 decimal digits of a 64-bit
// size and the 14-byte tail.
[[noreturn]] void allocation_failed(std::size_t size) noexcept {
  char text[64] = "memory allocation of ";
  std::size_t at = 21;
  char digits[24];
  std::size_t count = 0;
  // Digits come out least significant first and are written back in reverse: 1234 is stored as
  // "4321" and printed as "1234".
  do {
    digits[count++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  while (count > 0) text[at++] = digits[--count];
  for (const char* tail = " bytes failed\n"; *tail != '\0'; ++tail) text[at++] = *tail;
  platform::detail::write_stderr(text, at);
  platform::detail::fail_fast();
}

void* allocate(std::size_t size, std::size_t alignment) {
  // fatal throws FatalFailure, so this case unwinds instead of ending the process at once.
  if (size > kLargestAllocation) platform::fatal("capacity overflow");
  // Zero becomes one so that each new returns a distinct pointer, and a null from malloc(0) is not
  // taken for a failure.
  if (size == 0) size = 1;
  void* block = platform::detail::os_allocate(size, alignment);
  if (block == nullptr) allocation_failed(size);
  return block;
}

// For the nothrow forms, a size that is too large or a failed allocation gives null, with no
// report.
void* try_allocate(std::size_t size, std::size_t alignment) noexcept {
  if (size > kLargestAllocation) return nullptr;
  return platform::detail::os_allocate(size == 0 ? 1 : size, alignment);
}

}  // namespace

// Alignment 0 selects malloc's default alignment in os_allocate.
void* operator new(std::size_t size) {
  return allocate(size, 0);
}
void* operator new[](std::size_t size) {
  return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return try_allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return try_allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return try_allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return try_allocate(size, static_cast<std::size_t>(a));
}

// The plain deletes pass 0, as the plain news did, so os_free takes the path of std::free.
void operator delete(void* p) noexcept {
  platform::detail::os_free(p, 0);
}
void operator delete[](void* p) noexcept {
  platform::detail::os_free(p, 0);
}
// The size argument is ignored; only the alignment decides how a block is freed.
void operator delete(void* p, std::size_t) noexcept {
  platform::detail::os_free(p, 0);
}
void operator delete[](void* p, std::size_t) noexcept {
  platform::detail::os_free(p, 0);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  platform::detail::os_free(p, 0);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  platform::detail::os_free(p, 0);
}
// The aligned deletes pass the alignment their new received, which os_free on Windows needs in
// order to choose _aligned_free.
void operator delete(void* p, std::align_val_t a) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  platform::detail::os_free(p, static_cast<std::size_t>(a));
}
