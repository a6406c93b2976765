// The window icon that the application context may carry.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// An RGBA image: 8 bits per channel in the order red, green, blue, alpha; rows from top to
// bottom, no gap between rows; pixels.size() == width * height * 4.
struct DefaultWindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace platform
