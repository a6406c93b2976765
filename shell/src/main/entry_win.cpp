// The process entry of the windowed program. The command line is never read.
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "main/process_entry.h"

// The runtime's default terminate handler names the uncaught exception's type, which links its
// symbol demangler into the program. Standard error is seldom visible in a windowed program, so
// its handler aborts without a word. Defined here, in an object of the program, it takes the
// place of the runtime library's at link time.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return lumeta::process_entry();
}
