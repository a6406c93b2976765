/*
 * Runs posted work on whichever thread runs the default GLib main context: post queues the work
 * and wakes the context, and a custom source reports itself ready while the queue is non-empty and
 * dispatches everything queued.
 */
#include "main_context_queue.h"

#include <utility>

namespace platform::detail {

struct MainContextQueue::Source {
  GSource base;
  MainContextQueue* queue;
};

MainContextQueue::MainContextQueue() : context_(g_main_context_default()) {
  static GSourceFuncs functions = {&prepare, &check, &dispatch, nullptr, nullptr, nullptr};
  source_.reset(g_source_new(&functions, sizeof(Source)));
  reinterpret_cast<Source*>(source_.get())->queue = this;
  g_source_set_name(source_.get(), "lumeta main-context queue");
  g_source_attach(source_.get(), context_);
}

MainContextQueue::~MainContextQueue() {
  // The source goes first, so no later dispatch can reach this queue; any leftover work is then
  // discarded unrun.
  source_.reset();
  drop();
}

void MainContextQueue::post(std::function<void()> work) {
  queued_.push(std::move(work));
  // Only wakes the loop: whoever runs it dispatches, on its own thread.
  g_main_context_wakeup(context_);
}

void MainContextQueue::drop() {
  queued_.drop();
}

gboolean MainContextQueue::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return !reinterpret_cast<Source*>(source)->queue->queued_.empty();
}

gboolean MainContextQueue::check(GSource* source) {
  return !reinterpret_cast<Source*>(source)->queue->queued_.empty();
}

gboolean MainContextQueue::dispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->queue->queued_.run_all();
  // Stays attached for later posts.
  return G_SOURCE_CONTINUE;
}

}  // namespace platform::detail
