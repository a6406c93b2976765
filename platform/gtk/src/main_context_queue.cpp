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
  source_.reset();
  drop();
}

void MainContextQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(work));
  }
  // Only wakes the loop: whoever runs it dispatches, on its own thread.
  g_main_context_wakeup(context_);
}

void MainContextQueue::drop() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(queued_);
}

bool MainContextQueue::has_work() {
  std::lock_guard lock(mutex_);
  return !queued_.empty();
}

void MainContextQueue::run_queued() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(queued_);
  }
  for (auto& item : work) item();
}

gboolean MainContextQueue::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return reinterpret_cast<Source*>(source)->queue->has_work();
}

gboolean MainContextQueue::check(GSource* source) {
  return reinterpret_cast<Source*>(source)->queue->has_work();
}

gboolean MainContextQueue::dispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->queue->run_queued();
  return G_SOURCE_CONTINUE;
}

}  // namespace platform::detail
