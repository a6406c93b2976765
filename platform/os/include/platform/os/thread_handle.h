// The program's view of its threads: a name and a process-wide numeric id for each thread that
// failure reports may name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct ThreadHandle {
  std::uint64_t id;
  std::string name;
};

// Draws the next id from the process-wide 64-bit counter (the first thread to ask gets 1).
std::uint64_t next_thread_id();

// Makes a handle with a fresh id.
std::shared_ptr<const ThreadHandle> make_thread_handle(std::string name);

// Records `handle` as the calling thread's own.
void set_current_thread(std::shared_ptr<const ThreadHandle> handle);

// The calling thread's handle; a thread that never recorded one gets an unnamed handle with a
// fresh id on first use.
const ThreadHandle& current_thread();

}  // namespace platform
