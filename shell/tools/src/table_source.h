// The C++ source that holds an asset table as constant data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "perfect_hash_search.h"

namespace lumeta::tools {

struct StoredPage {
  std::string key;                   // the page's absolute path
  std::vector<std::uint8_t> stream;  // the page as a Brotli stream
};

// A translation unit defining `platform::AssetTable lumeta::asset_record()` (declared in
// "context/asset_record.h"): the pages in the layout's entry order, no global hashes, and an
// empty page-hash map under the pages' hash key.
std::string table_source(const std::vector<StoredPage>& pages, const PerfectHashLayout& layout);

}  // namespace lumeta::tools
