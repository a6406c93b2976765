/*
 * Builds the application context on a thread of its own and hands it back to the waiting caller.
 * The caller packs the asset table, the builder, a thread handle and a shared result slot into a
 * WorkItem, starts the thread on it and joins. The thread owns the item, names itself and stores
 * either the context or Failed in the slot. The caller reads the slot only after the join, so no
 * lock guards it.
 */
#include "main/context_thread.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "context/asset_record.h"
#include "context/build_application_context.h"
#include "platform/os/failure.h"
#include "platform/os/thread_handle.h"

namespace lumeta {
namespace {

struct Failed {};

// Shared by the main thread and the context-creation thread (two holders while it runs).
struct ResultSlot {
  // Holds monostate until the thread stores its outcome.
  std::variant<std::monostate, platform::ApplicationContext, Failed> value;
};

struct WorkItem {
  platform::AssetTable assets;
  ContextBuilder build;
  std::shared_ptr<const platform::ThreadHandle> thread;
  std::shared_ptr<ResultSlot> slot;
};

void context_thread_main(void* raw) {
  // Taking ownership frees the item when this function returns, whichever branch stored the
  // outcome.
  std::unique_ptr<WorkItem> work(static_cast<WorkItem*>(raw));
  platform::set_current_thread(work->thread);
  platform::describe_current_os_thread(work->thread->name);
  try {
    work->slot->value = work->build(work->assets);
  } catch (const platform::FatalFailure&) {
    work->slot->value = Failed{};  // reported where it happened
  } catch (const std::exception& error) {
    platform::write_failure_report(error.what());
    work->slot->value = Failed{};
  }
}

}  // namespace

ContextSeams::ContextSeams() : build(&build_application_context) {}

platform::ApplicationContext build_context_on_thread(const ContextSeams& seams) {
  auto thread = platform::make_thread_handle(kContextThreadName);
  auto slot = std::make_shared<ResultSlot>();
  auto work = std::make_unique<WorkItem>(WorkItem{asset_record(), seams.build, thread, slot});

  // The caller keeps ownership until the start succeeds, so a failed start still frees the item.
  auto started = seams.start_thread(&context_thread_main, work.get(), kContextThreadStack);
  if (auto* error = std::get_if<std::string>(&started)) {
    const std::string message = "unable to create thread with 8MiB stack: " + *error;
    work.reset();
    slot.reset();
    thread.reset();
    platform::fatal(message);
  }
  work.release();  // the thread owns it now
  platform::join_os_thread(std::get<platform::OsThread>(started));

  // Moving the value out leaves monostate behind. The slot and the handle are released before a
  // possible _Exit, because _Exit runs no destructors.
  auto result = std::exchange(slot->value, std::monostate{});
  thread.reset();
  slot.reset();
  if (!std::holds_alternative<platform::ApplicationContext>(result)) {
    platform::write_stderr_line("failed to build the application context on its thread");
    std::_Exit(platform::kFatalExitStatus);
  }
  return std::move(std::get<platform::ApplicationContext>(result));
}

}  // namespace lumeta
