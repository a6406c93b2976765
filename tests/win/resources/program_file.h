// Where the built lumeta.exe is, as a path that Wine's programs open (drive Z: is the root).
#pragma once

#include <string>

namespace lumeta::testing {

inline std::string program_file() {
  return std::string("Z:") + LUMETA_PROGRAM_FILE;
}

inline std::wstring program_file_w() {
  const std::string path = program_file();
  return std::wstring(path.begin(), path.end());  // the build path is ASCII
}

}  // namespace lumeta::testing
