/*
 * Gives the portable icon reading its Windows system calls. Each Win32IconSystem method converts
 * its IconHandle arguments to the native handle type, makes one Win32 call and converts the result
 * back, keeping no state between calls. Module handles, loaded images, icon bitmaps and device
 * contexts therefore all pass through the reader as IconHandle values. load_default_window_icon()
 * at the end builds a Win32IconSystem on the stack and hands it to the reader overload that takes
 * an IconSystem, which decides the order of the calls.
 */
#include "context/default_window_icon_win.h"

#include <windows.h>

#include "context/default_window_icon.h"

namespace lumeta {
namespace {

// Only the bits are reinterpreted, so a handle converted to IconHandle and back is the handle that
// was passed in.
template <typename T>
T to_native(IconHandle handle) {
  return reinterpret_cast<T>(handle);
}

template <typename T>
IconHandle to_portable(T handle) {
  return reinterpret_cast<IconHandle>(handle);
}

}  // namespace

int Win32IconSystem::get_system_metrics(int index) {
  return GetSystemMetrics(index);
}

// A null module name yields the executable's own module, which load_image can then read resources
// from.
IconHandle Win32IconSystem::get_module_handle() {
  return to_portable(GetModuleHandleW(nullptr));
}

IconHandle Win32IconSystem::load_image(IconHandle module, std::uint16_t resource_id,
                                       std::uint32_t type, int width, int height,
                                       std::uint32_t flags) {
  return to_portable(LoadImageW(to_native<HINSTANCE>(module), MAKEINTRESOURCEW(resource_id), type,
                                width, height, flags));
}

// When GetIconInfo fails this returns false and leaves information untouched. On success, the mask
// and colour bitmaps that GetIconInfo creates belong to the caller, who releases them through
// delete_object.
bool Win32IconSystem::get_icon_info(IconHandle icon, IconInformation& information) {
  ICONINFO native{};
  if (!GetIconInfo(to_native<HICON>(icon), &native)) return false;
  information.is_icon = native.fIcon != FALSE;
  information.x_hotspot = native.xHotspot;
  information.y_hotspot = native.yHotspot;
  information.mask = to_portable(native.hbmMask);
  information.colour = to_portable(native.hbmColor);
  return true;
}

IconHandle Win32IconSystem::create_compatible_dc(IconHandle dc) {
  return to_portable(CreateCompatibleDC(to_native<HDC>(dc)));
}

int Win32IconSystem::get_dibits(IconHandle dc, IconHandle bitmap, std::uint32_t start,
                                std::uint32_t lines, void* bits, BitmapInformation& information,
                                std::uint32_t usage) {
  // The portable header is copied field by field; only the first palette entry is filled, with its
  // four bytes taken in RGBQUAD order.
  BITMAPINFO native{};
  native.bmiHeader.biSize = information.size;
  native.bmiHeader.biWidth = information.width;
  native.bmiHeader.biHeight = information.height;
  native.bmiHeader.biPlanes = information.planes;
  native.bmiHeader.biBitCount = information.bit_count;
  native.bmiHeader.biCompression = information.compression;
  native.bmiHeader.biSizeImage = information.size_image;
  native.bmiHeader.biXPelsPerMeter = information.x_pels_per_meter;
  native.bmiHeader.biYPelsPerMeter = information.y_pels_per_meter;
  native.bmiHeader.biClrUsed = information.colours_used;
  native.bmiHeader.biClrImportant = information.colours_important;
  native.bmiColors[0] = RGBQUAD{information.colour[0], information.colour[1], information.colour[2],
                                information.colour[3]};
  // Returns GetDIBits' own result: the number of scan lines copied, or zero on failure.
  return GetDIBits(to_native<HDC>(dc), to_native<HBITMAP>(bitmap), start, lines, bits, &native,
                   usage);
}

bool Win32IconSystem::delete_dc(IconHandle dc) {
  return DeleteDC(to_native<HDC>(dc)) != FALSE;
}

bool Win32IconSystem::delete_object(IconHandle object) {
  return DeleteObject(to_native<HGDIOBJ>(object)) != FALSE;
}

bool Win32IconSystem::destroy_icon(IconHandle icon) {
  return DestroyIcon(to_native<HICON>(icon)) != FALSE;
}

std::optional<platform::DefaultWindowIcon> load_default_window_icon() {
  Win32IconSystem system;
  return load_default_window_icon(system);
}

}  // namespace lumeta
