// The program's icon group as compiled-in bytes: its six PNG images and the group directory that
// names them, made from the files in shell/icons/group when the build is configured. The
// Windows resources hold the same bytes (icon images 1 to 6 and icon group 32512).
#pragma once

#include <cstdint>
#include <span>

namespace lumeta::icons {

// Image i (0 to 5) is the icon image resource with id i + 1; the images ascend by size.
std::span<const std::span<const std::uint8_t>> group_images();

// The icon group directory: a 6-byte header (reserved 0, type 1, count) and one 14-byte entry
// per image (width, height, colour count, reserved, planes, bits per pixel, bytes in resource,
// image id; little-endian; 256 written as 0).
std::span<const std::uint8_t> group_directory();

}  // namespace lumeta::icons
