/*
 * Builds an HICON from a straight-alpha RGBA image. The pixels are copied into a 32-bit top-down
 * DIB section in BGRA order and paired with an all-zero monochrome mask. IconHandle owns the
 * result and destroys it when dropped.
 */
#include "window_icon.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::win {

IconHandle::IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}

IconHandle& IconHandle::operator=(IconHandle&& other) noexcept {
  // The old icon passes to other and is destroyed along with it.
  std::swap(icon_, other.icon_);
  return *this;
}

IconHandle::~IconHandle() {
  if (icon_) DestroyIcon(icon_);
}

IconHandle make_window_icon(const DefaultWindowIcon& image) {
  // Counted in 64 bits so the size check can't overflow; the 0x8000 bound keeps both sides within
  // the int and LONG casts. A 32×32 image needs exactly 4096 bytes.
  const std::uint64_t pixel_count = std::uint64_t{image.width} * image.height;
  if (image.width == 0 || image.height == 0 || image.width > 0x8000 || image.height > 0x8000 ||
      image.pixels.size() != pixel_count * 4) {
    return {};
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(image.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(image.height);  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return {};
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::uint8_t* in = image.pixels.data();
  for (std::uint64_t i = 0; i < pixel_count; ++i, in += 4, out += 4) {
    // RGBA to BGRA: red and blue trade places, green and alpha stay.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = in[3];
  }
  // The alpha channel decides transparency; the mask is all zero (opaque) to match.
  const std::vector<std::uint8_t> mask_bits(((image.width + 15) / 16) * 2 * image.height, 0);
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                              mask_bits.data());

  HICON icon = nullptr;
  if (mask) {
    ICONINFO icon_info{};
    icon_info.fIcon = TRUE;
    icon_info.hbmMask = mask;
    icon_info.hbmColor = color;
    icon = CreateIconIndirect(&icon_info);
    DeleteObject(mask);
  }
  // The icon keeps its own copies of the bitmaps, so both are deleted; a failed mask or icon
  // yields an empty handle.
  DeleteObject(color);
  return IconHandle(icon);
}

}  // namespace platform::win
