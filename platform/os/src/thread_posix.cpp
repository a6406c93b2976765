/*
 * Starts and joins POSIX threads and names the calling one. The entry function and its argument
 * travel on the heap to a trampoline, which frees that block before running the function.
 */
#include <pthread.h>

#include <string>

#include "error.h"
#include "platform/os/failure.h"
#include "platform/os/thread.h"

namespace platform {
namespace {

struct Start {
  ThreadMain main;
  void* argument;
};

void* trampoline(void* raw) {
  // Copied out before the delete so the block is freed before main runs, however long main runs.
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.main(start.argument);
  return nullptr;
}

}  // namespace

std::variant<OsThread, std::string> start_os_thread(ThreadMain main, void* argument,
                                                    std::size_t stack_size) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes)) return detail::describe_os_error(error);
  // Fails, for example, when the size is below the system's minimum stack.
  if (const int error = pthread_attr_setstacksize(&attributes, stack_size)) {
    pthread_attr_destroy(&attributes);
    return detail::describe_os_error(error);
  }
  auto* start = new Start{main, argument};
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, &trampoline, start);
  // The attributes are no longer needed once pthread_create returns, whatever the outcome.
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // The trampoline never runs when creation fails, so the block is freed here.
    delete start;
    return detail::describe_os_error(error);
  }
  return OsThread{reinterpret_cast<void*>(thread)};
}

void join_os_thread(OsThread thread) {
  if (const int error = pthread_join(reinterpret_cast<pthread_t>(thread.native), nullptr)) {
    fatal("failed to join thread: " + detail::describe_os_error(error));
  }
}

// A 17-byte name such as "render-compositor" is cut to "render-composit".
void describe_current_os_thread(const std::string& name) {
  // Linux keeps at most 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace platform
