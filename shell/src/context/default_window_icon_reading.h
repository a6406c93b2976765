// Reading the icon group from the program's Windows resources into an RGBA image.
//
// The reading is portable code over a narrow seam of the nine system calls that it makes, in
// portable types; default_window_icon_win.h holds the real one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/context/icon.h"

namespace lumeta {

// A module, icon, bitmap or device-context handle as an integer.
using IconHandle = std::uintptr_t;

// A handle is valid when it is neither 0 nor all bits set.
constexpr bool is_valid_handle(IconHandle handle) {
  return handle != 0 && handle != ~IconHandle{0};
}

// The icon information record.
struct IconInformation {
  bool is_icon = false;
  std::uint32_t x_hotspot = 0;
  std::uint32_t y_hotspot = 0;
  IconHandle mask = 0;
  IconHandle colour = 0;
};

// The bitmap information header and its one colour entry.
struct BitmapInformation {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::int32_t x_pels_per_meter = 0;
  std::int32_t y_pels_per_meter = 0;
  std::uint32_t colours_used = 0;
  std::uint32_t colours_important = 0;
  std::array<std::uint8_t, 4> colour{};
};

inline constexpr int kIconWidthMetric = 11;   // SM_CXICON
inline constexpr int kIconHeightMetric = 12;  // SM_CYICON
inline constexpr std::uint16_t kIconGroupId = 32512;
inline constexpr std::uint32_t kImageIcon = 1;  // IMAGE_ICON
inline constexpr std::uint32_t kDibRgbColours = 0;

// The system calls of the reading.
class IconSystem {
 public:
  virtual ~IconSystem() = default;
  virtual int get_system_metrics(int index) = 0;
  // The module of the running program file.
  virtual IconHandle get_module_handle() = 0;
  // Loads an image whose resource id is an integer resource.
  virtual IconHandle load_image(IconHandle module, std::uint16_t resource_id, std::uint32_t type,
                                int width, int height, std::uint32_t flags) = 0;
  virtual bool get_icon_info(IconHandle icon, IconInformation& information) = 0;
  virtual IconHandle create_compatible_dc(IconHandle dc) = 0;
  virtual int get_dibits(IconHandle dc, IconHandle bitmap, std::uint32_t start, std::uint32_t lines,
                         void* bits, BitmapInformation& information, std::uint32_t usage) = 0;
  virtual bool delete_dc(IconHandle dc) = 0;
  virtual bool delete_object(IconHandle object) = 0;
  virtual bool destroy_icon(IconHandle icon) = 0;
};

// The bitmap as width x height 32-bit pixels (blue, green, red, the fourth byte as the bitmap
// holds it), top row first; absent unless the system copies every line. A buffer size past the
// largest allocation is the fatal failure "capacity overflow".
std::optional<std::vector<std::uint8_t>> read_bitmap_pixels(IconSystem& system, IconHandle bitmap,
                                                            std::uint32_t width,
                                                            std::uint32_t height);

// Icon group 32512 of the running program at the large-icon size, as RGBA; absent on any failure
// of the system calls. Every valid handle obtained is released before it returns.
std::optional<platform::DefaultWindowIcon> load_default_window_icon(IconSystem& system);

}  // namespace lumeta
