// Fuzzes the local origin's answer and asset keys. The first byte picks the origin's form and the
// table (the generated one, or a small one whose pages come from the input); two bytes give the
// length of that page; the rest is the request address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_record.h"
#include "fixture_table.h"
#include "platform/local_origin/answer.h"
#include "platform/local_origin/asset_table.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Well-formed UTF-8, checked independently of the code under test: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool is_utf8(const std::vector<std::uint8_t>& text) {
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t c = text[i];
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xe  ? 3
                          : (c >> 3) == 0x1e ? 4
                                             : 0;
    if (n == 0 || text.size() - i < n) return false;
    std::uint32_t code = n == 1 ? c : c & (0xff >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
      if ((text[i + k] & 0xc0) != 0x80) return false;
      code = code << 6 | (text[i + k] & 0x3f);
    }
    if (code < kLeast[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

void check_key(std::string_view path) {
  const std::string key = platform::asset_key(path);
  require(key.starts_with('/'));
  require(key == "/" || !key.ends_with('/'));
  require(key.find("//") == std::string::npos && key.find('\\') == std::string::npos);
  require(key.find("/./") == std::string::npos && !key.ends_with("/."));
  require(platform::asset_key(key) == key);
}

void check_answer(const platform::LocalAnswer& answer, std::string_view origin) {
  require(answer.headers.size() == 2);
  require(answer.headers[0].first == "Access-Control-Allow-Origin");
  require(answer.headers[0].second == origin);
  require(answer.headers[1].first == "Content-Type" && !answer.headers[1].second.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t page_size = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
  const std::string_view page(reinterpret_cast<const char*>(data + 3), page_size);
  const std::string_view rest(reinterpret_cast<const char*>(data + 3 + page_size),
                              size - 3 - page_size);
  const std::string_view origin = flags & 1 ? "http://lumeta.localhost" : "lumeta://localhost";
  const std::string url = flags & 2 ? std::string(origin) + std::string(rest) : std::string(rest);

  check_key(rest);
  if (flags & 4) {
    static const auto real = platform::make_embedded_assets(lumeta::asset_record());
    static const auto start_page = real->get_page("/index.html");
    const auto answer = platform::answer_local_request(*real, url, origin);
    check_answer(answer, origin);
    require(answer.status == 200 && answer.body == *start_page);
  } else {
    // "/index.html" always decodes; "/raw.html" is the input taken as a Brotli stream.
    const fixture::Table table({{"/index.html", fixture::stored_stream(page)},
                                {"/raw.html", fixture::bytes(page)},
                                {"/a/index.html", fixture::stored_stream(rest)}});
    const auto assets = platform::make_embedded_assets(table.record());
    const auto answer = platform::answer_local_request(*assets, url, origin);
    check_answer(answer, origin);
    require(answer.status == 200);
    require(is_utf8(answer.body));
  }
  return 0;
}
