// Per-monitor DPI: the process's awareness and the scale of a monitor or window. The newer calls
// are looked up at run time so that the program still starts where they are missing.
#pragma once

#include <windows.h>

namespace platform::win {

inline constexpr UINT kDefaultDpi = 96;

// Makes the process aware of each monitor's DPI (the best mode the system offers).
void make_process_dpi_aware();

UINT dpi_for_monitor(HMONITOR monitor);
UINT dpi_for_window(HWND window);

// Physical pixels for `logical` pixels at `dpi`.
int scale_to_dpi(double logical, UINT dpi);
// Logical pixels for `physical` pixels at `dpi`.
double logical_from_dpi(int physical, UINT dpi);

// The outer size of a window whose client area is `client_width` x `client_height` physical
// pixels, for the given styles at `dpi`.
SIZE outer_size_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                           UINT dpi);

}  // namespace platform::win
