// The icon reading's system calls on Windows.
#pragma once

#include "context/default_window_icon_reading.h"

namespace lumeta {

// A stateless adapter from the IconSystem interface to Win32, with one call per method; any
// instance serves, so load_default_window_icon() makes a temporary one. Every handle crosses as
// IconHandle and is converted to its native type inside.
class Win32IconSystem : public IconSystem {
 public:
  int get_system_metrics(int index) override;
  IconHandle get_module_handle() override;
  IconHandle load_image(IconHandle module, std::uint16_t resource_id, std::uint32_t type, int width,
                        int height, std::uint32_t flags) override;
  bool get_icon_info(IconHandle icon, IconInformation& information) override;
  IconHandle create_compatible_dc(IconHandle dc) override;
  int get_dibits(IconHandle dc, IconHandle bitmap, std::uint32_t start, std::uint32_t lines,
                 void* bits, BitmapInformation& information, std::uint32_t usage) override;
  bool delete_dc(IconHandle dc) override;
  bool delete_object(IconHandle object) override;
  bool destroy_icon(IconHandle icon) override;
};

}  // namespace lumeta
