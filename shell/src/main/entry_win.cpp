// The process entry of the windowed program. The command line is never read.
#include <windows.h>

#include "main/process_entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return lumeta::process_entry();
}
