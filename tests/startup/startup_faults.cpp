// The real start-up with one fault injected at a seam, chosen by the first argument:
//   build-fails   building the context raises a fatal failure on the context-creation thread
//   thread-fails  the context-creation thread cannot be created (the OS refuses its stack)
//   alloc-fails   an allocation that cannot be met while the context is built
//   capacity      an allocation past the largest size while the context is built
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

#include "context/build_application_context.h"
#include "main/process_entry.h"
#include "platform/os/failure.h"

namespace {

platform::ApplicationContext failing_build(const platform::AssetTable&) {
  platform::fatal("injected failure while building the application context");
}

platform::ApplicationContext unmet_allocation_build(const platform::AssetTable& assets) {
  void* block = ::operator new (std::size_t{1} << 62);  // 4 EiB: more than any address space holds
  ::operator delete(block);
  return lumeta::build_application_context(assets);
}

platform::ApplicationContext oversized_build(const platform::AssetTable& assets) {
  volatile std::size_t size = SIZE_MAX;
  void* block = ::operator new(size);
  ::operator delete(block);
  return lumeta::build_application_context(assets);
}

std::variant<platform::OsThread, std::string> refused_thread(platform::ThreadMain main,
                                                             void* argument, std::size_t) {
  // A stack reservation that no address space can hold makes the OS refuse the thread.
  return platform::start_os_thread(main, argument, std::size_t{1} << 62);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  lumeta::ContextSeams seams;
  if (mode == "build-fails") {
    seams.build = &failing_build;
  } else if (mode == "thread-fails") {
    seams.start_thread = &refused_thread;
  } else if (mode == "alloc-fails") {
    seams.build = &unmet_allocation_build;
  } else if (mode == "capacity") {
    seams.build = &oversized_build;
  } else {
    std::fprintf(stderr, "unknown mode\n");
    return 2;
  }
  return lumeta::process_entry(seams);
}
