// Catches a fatal failure at the boundary of a native callback, so it never unwinds through
// foreign frames, and re-raises it on the loop once the loop has returned.
#pragma once

#include <exception>
#include <utility>

namespace platform::detail {

class LoopGuard {
 public:
  // Runs `fn`; a failure is kept and `on_failure` is called to stop the loop. After the first
  // failure further callbacks do nothing.
  template <class Fn, class OnFailure>
  void call(Fn&& fn, OnFailure&& on_failure) noexcept {
    if (failure_) return;
    try {
      std::forward<Fn>(fn)();
    } catch (...) {
      failure_ = std::current_exception();
      on_failure();
    }
  }
  bool failed() const { return static_cast<bool>(failure_); }
  // Re-raises the kept failure, if any.
  void rethrow_if_failed() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  std::exception_ptr failure_;
};

}  // namespace platform::detail
