// A window icon made from an RGBA image.
#pragma once

#include <windows.h>

#include "platform/context/icon.h"

namespace platform::win {

// Owns an icon handle.
class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON icon) : icon_(icon) {}
  IconHandle(IconHandle&& other) noexcept;
  IconHandle& operator=(IconHandle&& other) noexcept;
  ~IconHandle();
  HICON get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

// Makes an icon of `image` (straight alpha); empty when the image is unusable or the system
// refuses.
IconHandle make_window_icon(const DefaultWindowIcon& image);

}  // namespace platform::win
