/*
 * Looks up DPI functions by name at run time, so the code runs where the newer ones are missing,
 * and falls back to older calls in turn. It sets the process's DPI awareness, reads a window's or
 * a monitor's DPI, converts between logical and physical pixels, and sizes a window frame around a
 * client area.
 */
#include "dpi.h"

#include <cmath>

namespace platform::win {
namespace {

template <class Fn>
Fn lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  // A module that is not loaded yet is loaded only from the system folder. Nothing is returned
  // when the module or the function is missing.
  if (!handle) handle = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!handle) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// Values of the system's DPI enumerations.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;

}  // namespace

void make_process_dpi_aware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  if (auto set_context = lookup<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // The per-monitor v2 context is tried first and the older per-monitor one second; if both
    // fail, the following calls are tried.
    if (set_context(kPerMonitorAwareV2) || set_context(kPerMonitorAware)) return;
  }
  using SetAwarenessFn = HRESULT(WINAPI*)(int);
  if (auto set_awareness = lookup<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    if (SUCCEEDED(set_awareness(kProcessPerMonitorDpiAware))) return;
  }
  // This is the last fallback and its result is not checked.
  SetProcessDPIAware();
}

UINT dpi_for_monitor(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (auto get_dpi = lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor")) {
    UINT x = 0, y = 0;
    // A zero DPI counts as failure.
    if (SUCCEEDED(get_dpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // With no shcore function and no screen DPI, kDefaultDpi is used.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT dpi_for_window(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  if (auto get_dpi = lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow")) {
    if (UINT dpi = get_dpi(window)) return dpi;
  }
  return dpi_for_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

int scale_to_dpi(double logical, UINT dpi) {
  // E.g. at 1.5 times kDefaultDpi, 100 logical pixels become 150. lround rounds halves away from
  // zero.
  return static_cast<int>(std::lround(logical * dpi / kDefaultDpi));
}

double logical_from_dpi(int physical, UINT dpi) {
  // A zero dpi is treated as kDefaultDpi, so the result is then the physical value unchanged.
  return static_cast<double>(physical) * kDefaultDpi / (dpi ? dpi : kDefaultDpi);
}

SIZE outer_size_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                           UINT dpi) {
  RECT rect{0, 0, client_width, client_height};
  using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  auto adjust = lookup<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  // The plain adjustment ignores `dpi` and is used when the per-DPI function is missing or fails;
  // FALSE means the window has no menu.
  if (!adjust || !adjust(&rect, style, FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace platform::win
