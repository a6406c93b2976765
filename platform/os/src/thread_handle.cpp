/*
 * Hands out process-wide thread ids and keeps one shared handle per thread; current_thread gives
 * an unnamed handle to a thread that never called set_current_thread.
 */
#include "platform/os/thread_handle.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<std::uint64_t> g_next_id{1};
thread_local std::shared_ptr<const ThreadHandle> t_current;

}  // namespace

std::uint64_t next_thread_id() {
  // Relaxed order is enough because only uniqueness matters; ids start at 1.
  return g_next_id.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<const ThreadHandle> make_thread_handle(std::string name) {
  return std::make_shared<const ThreadHandle>(ThreadHandle{next_thread_id(), std::move(name)});
}

void set_current_thread(std::shared_ptr<const ThreadHandle> handle) {
  t_current = std::move(handle);
}

const ThreadHandle& current_thread() {
  if (!t_current) t_current = make_thread_handle("");
  return *t_current;
}

}  // namespace platform
