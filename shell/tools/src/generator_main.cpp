// lumeta_asset_generator <page.html> <online home> <output.cpp>
// Writes the online home into the start page, compresses it and emits the asset table holding it
// under "/index.html".
#include <brotli/encode.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "page_home.h"
#include "perfect_hash_search.h"
#include "table_source.h"

namespace {

// Fixed, so that equal inputs give equal tables.
constexpr std::uint64_t kSeed = 0x6c756d657461ULL;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaves the file alone when it already holds `text`, so that nothing rebuilds needlessly.
void write_file(const std::string& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = stream.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                             stream.data())) {
    throw std::runtime_error("compression failed");
  }
  stream.resize(size);
  return stream;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumeta_asset_generator <page.html> <online home> <output.cpp>\n";
    return 2;
  }
  try {
    const std::string page = lumeta::tools::set_home(read_file(argv[1]), argv[2]);
    std::vector<lumeta::tools::StoredPage> pages{{"/index.html", compress(page)}};
    std::vector<std::string> keys;
    for (const auto& p : pages) keys.push_back(p.key);
    const auto layout = lumeta::tools::find_perfect_hash(keys, kSeed);
    if (!layout) throw std::runtime_error("no perfect hash found for the page keys");
    write_file(argv[3], lumeta::tools::table_source(pages, *layout));
    std::cout << "asset table: /index.html, " << page.size() << " bytes stored as "
              << pages[0].stream.size() << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "lumeta_asset_generator: " << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
