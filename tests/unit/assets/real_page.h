// The start page as the generated table must hold it: src/index.html with the build's online
// home in its HOME literal.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace fixture {

inline std::string expected_start_page() {
  std::ifstream in(LUMETA_PAGE_FILE, std::ios::binary);
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string line = "const HOME = \"https://lumeta.kestrum.com/app/\";";
  const auto at = page.find(line);
  if (at == std::string::npos) return {};
  return page.replace(at, line.size(), "const HOME = \"" LUMETA_HOME_TEXT "\";");
}

}  // namespace fixture
