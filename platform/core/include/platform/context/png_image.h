// Decoding a PNG image into RGBA pixels (Linux only: the Windows program reads its images through
// the system's icon functions).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/context/icon.h"

namespace platform {

// The image as 8-bit RGBA, top row first, rows without gaps; an image without alpha gets alpha
// 255. Absent when the bytes are not a PNG image that decodes.
std::optional<DefaultWindowIcon> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace platform
