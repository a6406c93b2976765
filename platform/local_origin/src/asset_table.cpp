/*
 * Serves pages from an embedded asset record. make_embedded_assets copies the record into an
 * EmbeddedAssets; its get_page finds a key in the record's page map and decodes the stored stream
 * with brotli::decode, and its page_hashes joins the global hashes with the page's own. asset_key
 * turns a request path into the key form that the page map is searched by.
 */
#include "platform/local_origin/asset_table.h"

#include "lumeta_brotli/decode.h"
#include "text.h"

namespace platform {
namespace {

// The embedded assets: a heap copy of the asset record; the pages stay in constant data.
class EmbeddedAssets final : public Assets {
 public:
  explicit EmbeddedAssets(const AssetTable& record) : record_(record) {}

  void set_up(App&) override {}

  std::optional<std::vector<std::uint8_t>> get_page(std::string_view key) const override {
    const PageBytes* stream = record_.pages.find(key);
    if (stream == nullptr) return std::nullopt;
    // Each call decodes the stream anew; nothing is cached here.
    return brotli::decode(*stream);
  }

  std::vector<std::pair<std::string_view, PageBytes>> iterate_pages() const override {
    std::vector<std::pair<std::string_view, PageBytes>> pages;
    pages.reserve(record_.pages.entries.size());
    // The pairs carry the stored bytes, the same ones get_page hands to brotli::decode, not
    // decoded pages.
    for (const auto& entry : record_.pages.entries) pages.emplace_back(entry.key, entry.value);
    return pages;
  }

  std::vector<ContentSecurityHash> page_hashes(std::string_view key) const override {
    // The global hashes come first, then the page's own; a key with no list of its own gets the
    // global ones only.
    std::vector<ContentSecurityHash> hashes(record_.global_hashes.begin(),
                                            record_.global_hashes.end());
    if (const HashList* own = record_.page_hashes.find(key)) {
      hashes.insert(hashes.end(), own->begin(), own->end());
    }
    return hashes;
  }

 private:
  AssetTable record_;
};

}  // namespace

std::unique_ptr<Assets> make_embedded_assets(const AssetTable& record) {
  return std::make_unique<EmbeddedAssets>(record);
}

// Splits on both '/' and '\\', drops empty and "." segments and puts a '/' before each kept one:
// "a//b/./c\\d" gives "/a/b/c/d", while "" or "./" gives "/".
std::string asset_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  // The test is "<=" so that the segment after the last separator is read; start = end + 1 then
  // passes the size and ends the loop.
  while (start <= path.size()) {
    std::size_t end = find_either(path, '/', '\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key.push_back('/');
      key.append(segment.begin(), segment.end());
    }
    start = end + 1;
  }
  if (key.empty()) key.push_back('/');
  return key;
}

}  // namespace platform
