#include <cstddef>

#include "context/default_window_icon.h"
#include "icon_group.h"
#include "platform/context/png_image.h"

namespace lumeta {
namespace {

// The large-icon size; the desktop has no metric for it.
constexpr std::uint32_t kLargeIconSize = 32;

// The id of the group's image that fits `size` best: the smallest that is at least as large,
// else the largest. Entries ascend by size.
std::uint16_t best_image_id(std::span<const std::uint8_t> directory, std::uint32_t size) {
  constexpr std::size_t kHeader = 6;
  constexpr std::size_t kEntry = 14;
  std::uint16_t id = 0;
  for (std::size_t at = kHeader; at + kEntry <= directory.size(); at += kEntry) {
    const std::uint32_t width = directory[at] == 0 ? 256 : directory[at];
    id = static_cast<std::uint16_t>(directory[at + 12] | directory[at + 13] << 8);
    if (width >= size) break;
  }
  return id;
}

}  // namespace

std::optional<platform::DefaultWindowIcon> load_default_window_icon() {
  const std::uint16_t id = best_image_id(icons::group_directory(), kLargeIconSize);
  const auto images = icons::group_images();
  if (id == 0 || id > images.size()) return std::nullopt;
  return platform::decode_png_rgba(images[id - 1]);
}

}  // namespace lumeta
