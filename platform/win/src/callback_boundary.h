// What a native window and its web view report to the backend from inside the event loop.
#pragma once

#include <functional>
#include <string>

#include "platform/core/app.h"

namespace platform::win {

class CallbackBoundary {
 public:
  virtual ~CallbackBoundary() = default;
  // Runs `fn` at the boundary of a native callback: a fatal failure inside it is kept, the loop
  // stops and the failure is raised again once the loop has returned.
  virtual void guarded(const std::function<void()>& fn) = 0;
  // The user asked to close the window `label`.
  virtual void close_requested(const std::string& label) = 0;
  // The native window `label` is being destroyed.
  virtual void destroyed(const std::string& label) = 0;
  // Files are dragged onto the window `label` (the shell's own drop target).
  virtual void drag_drop(const std::string& label, DragDropEvent event) = 0;
};

}  // namespace platform::win
