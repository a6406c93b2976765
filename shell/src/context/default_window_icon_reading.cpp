#include "context/default_window_icon_reading.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/os/failure.h"

namespace lumeta {
namespace {

// The largest allocation that the process may make.
constexpr std::uint64_t kLargestAllocation = (std::uint64_t{1} << 63) - 1;

std::size_t pixel_buffer_size(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > kLargestAllocation / 4) platform::fatal("capacity overflow");
  return static_cast<std::size_t>(pixels * 4);
}

// A large-icon metric; one that is not positive stands as 32.
std::uint32_t icon_metric(IconSystem& system, int index) {
  const int value = system.get_system_metrics(index);
  return value > 0 ? static_cast<std::uint32_t>(value) : 32;
}

// Releases one handle through the system when it goes out of scope.
template <bool (IconSystem::*release)(IconHandle)>
class ScopedHandle {
 public:
  ScopedHandle(IconSystem& system, IconHandle handle) : system_(system), handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() { (system_.*release)(handle_); }
  IconHandle get() const { return handle_; }

 private:
  IconSystem& system_;
  IconHandle handle_;
};

using DeviceContext = ScopedHandle<&IconSystem::delete_dc>;
using OwnedIcon = ScopedHandle<&IconSystem::destroy_icon>;

// The colour and mask bitmaps of an icon: deleted in that order, each only if valid.
class OwnedIconBitmaps {
 public:
  OwnedIconBitmaps(IconSystem& system, const IconInformation& information)
      : system_(system), colour_(information.colour), mask_(information.mask) {}
  OwnedIconBitmaps(const OwnedIconBitmaps&) = delete;
  OwnedIconBitmaps& operator=(const OwnedIconBitmaps&) = delete;
  ~OwnedIconBitmaps() {
    if (is_valid_handle(colour_)) system_.delete_object(colour_);
    if (is_valid_handle(mask_)) system_.delete_object(mask_);
  }

 private:
  IconSystem& system_;
  IconHandle colour_;
  IconHandle mask_;
};

bool every_alpha_is_zero(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 0) return false;
  }
  return true;
}

// Mask bit 0 (the icon covers the pixel) gives an opaque pixel, mask bit 1 a transparent one.
void take_alpha_from_mask(std::vector<std::uint8_t>& colour,
                          const std::vector<std::uint8_t>& mask) {
  const std::size_t count = std::min(colour.size(), mask.size()) / 4;
  for (std::size_t i = 0; i < count; ++i) colour[i * 4 + 3] = mask[i * 4] == 0 ? 255 : 0;
}

void swap_red_and_blue(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_bitmap_pixels(IconSystem& system, IconHandle bitmap,
                                                            std::uint32_t width,
                                                            std::uint32_t height) {
  std::vector<std::uint8_t> pixels(pixel_buffer_size(width, height));
  BitmapInformation information;
  information.size = 40;
  information.width = static_cast<std::int32_t>(width);
  information.height = static_cast<std::int32_t>(0u - height);  // negative: top row first
  information.planes = 1;
  information.bit_count = 32;
  DeviceContext dc(system, system.create_compatible_dc(0));
  const int lines =
      system.get_dibits(dc.get(), bitmap, 0, height, pixels.data(), information, kDibRgbColours);
  if (lines < 0 || static_cast<std::uint32_t>(lines) != height) return std::nullopt;
  return pixels;
}

// The owners below release in reverse order of declaration: the pixels, the colour bitmap, the
// mask bitmap, the icon. That holds for every return and for a fatal failure while reading.
std::optional<platform::DefaultWindowIcon> load_default_window_icon(IconSystem& system) {
  const std::uint32_t width = icon_metric(system, kIconWidthMetric);
  const std::uint32_t height = icon_metric(system, kIconHeightMetric);

  const IconHandle module = system.get_module_handle();
  if (module == 0) return std::nullopt;
  const IconHandle icon = system.load_image(module, kIconGroupId, kImageIcon,
                                            static_cast<int>(width), static_cast<int>(height), 0);
  if (!is_valid_handle(icon)) return std::nullopt;
  OwnedIcon owned_icon(system, icon);

  IconInformation information;
  if (!system.get_icon_info(icon, information)) return std::nullopt;
  OwnedIconBitmaps owned_bitmaps(system, information);
  if (!is_valid_handle(information.colour)) return std::nullopt;  // monochrome

  std::optional<std::vector<std::uint8_t>> pixels =
      read_bitmap_pixels(system, information.colour, width, height);
  if (!pixels) return std::nullopt;
  if (every_alpha_is_zero(*pixels)) {
    const std::optional<std::vector<std::uint8_t>> mask =
        read_bitmap_pixels(system, information.mask, width, height);
    if (!mask) return std::nullopt;
    take_alpha_from_mask(*pixels, *mask);
  }
  swap_red_and_blue(*pixels);
  return platform::DefaultWindowIcon{width, height, std::move(*pixels)};
}

}  // namespace lumeta
