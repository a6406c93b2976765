// Runs work on the main thread, from the default main context's loop: worker threads hand their
// results back through it. Posting never runs anything on the posting thread, also once nobody
// runs the loop any more; work still queued then waits for `drop` or the queue's end, both on the
// main thread.
#pragma once

#include <glib.h>

#include <functional>

#include "gobject_ptr.h"
#include "platform/core/posted_work.h"

namespace platform::detail {

class MainContextQueue {
 public:
  // Attaches the queue's source to the default main context (main thread).
  MainContextQueue();
  MainContextQueue(const MainContextQueue&) = delete;
  MainContextQueue& operator=(const MainContextQueue&) = delete;
  // Detaches the source and drops the work still queued (main thread).
  ~MainContextQueue();

  // Queues `work` for the main thread and wakes its loop. Callable from any thread.
  void post(std::function<void()> work);

  // Destroys the work still queued without running it (main thread).
  void drop();

 private:
  struct Source;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);

  PostedWork queued_;
  GMainContext* context_;
  GSourcePtr source_;
};

}  // namespace platform::detail
