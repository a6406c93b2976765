// Decodes a PNG image with the system's imaging component, for comparison with what the icon
// functions give.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumeta::testing {

struct BgraImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // blue, green, red, alpha; top row first
};

std::optional<BgraImage> decode_png_bgra(std::span<const std::uint8_t> png);

}  // namespace lumeta::testing
