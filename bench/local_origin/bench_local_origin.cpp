// Answers "/" on the local origin, or only decodes the start page, a given number of times; run
// under callgrind by measure.sh to compare the instructions of the two.
//   bench_local_origin answer|decode <count>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "context/asset_record.h"
#include "lumeta_brotli/decode.h"
#include "platform/local_origin/answer.h"
#include "platform/local_origin/asset_table.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "answer") != 0 && std::strcmp(argv[1], "decode") != 0)) {
    std::fprintf(stderr, "usage: bench_local_origin answer|decode <count>\n");
    return 2;
  }
  const bool answer = std::strcmp(argv[1], "answer") == 0;
  const long count = std::atol(argv[2]);
  const platform::AssetTable record = lumeta::asset_record();
  const auto assets = platform::make_embedded_assets(record);
  const platform::PageBytes stream = record.pages.entries[0].value;
  constexpr const char* kOrigin = "http://lumeta.localhost";
  std::size_t total = 0;
  for (long i = 0; i < count; ++i) {
    if (answer) {
      total +=
          platform::answer_local_request(*assets, "http://lumeta.localhost/", kOrigin).body.size();
    } else {
      total += brotli::decode(stream)->size();
    }
  }
  std::printf("%s x%ld: %zu bytes\n", argv[1], count, total);
  return 0;
}
