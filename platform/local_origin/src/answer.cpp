#include "platform/local_origin/answer.h"

#include <optional>

#include "content_type.h"
#include "text.h"

namespace platform {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) return true;  // the usual case, compared without folding
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// The request path: the address without query, fragment, origin and one trailing '/',
// percent-decoded as UTF-8, and "index.html" for the root.
std::string request_path(std::string_view url, std::string_view origin) {
  std::string_view rest = url.substr(0, find_either(url, '?', '#'));
  if (starts_with_ignoring_case(rest, origin)) rest.remove_prefix(origin.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode(rest));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

struct Found {
  std::string key;
  std::vector<std::uint8_t> page;
};

std::optional<Found> try_key(const Assets& assets, std::string_view candidate) {
  std::string key = asset_key(candidate);
  auto page = assets.get_page(key);
  if (!page) return std::nullopt;
  return Found{std::move(key), std::move(*page)};
}

// The first page found under the path, the path with ".html", the path's "index.html", or the
// root "index.html".
std::optional<Found> find_page(const Assets& assets, const std::string& path) {
  if (auto found = try_key(assets, path)) return found;
  if (auto found = try_key(assets, path + ".html")) return found;
  if (auto found = try_key(assets, path + "/index.html")) return found;
  return try_key(assets, "index.html");
}

LocalAnswer answer(int status, std::string reason, std::string_view origin,
                   std::string_view content_type, std::vector<std::uint8_t> body) {
  // Built in place: an initializer list's texts would be made and then copied.
  LocalAnswer made{status, std::move(reason), {}, std::move(body)};
  made.headers.reserve(2);
  made.headers.emplace_back("Access-Control-Allow-Origin", origin);
  made.headers.emplace_back("Content-Type", content_type);
  return made;
}

}  // namespace

LocalAnswer answer_local_request(const Assets& assets, std::string_view url,
                                 std::string_view origin) {
  const std::string path = request_path(url, origin);
  std::optional<Found> found = find_page(assets, path);
  if (!found) {
    constexpr std::string_view kPrefix = "asset not found: ";
    std::vector<std::uint8_t> body(kPrefix.begin(), kPrefix.end());
    body.insert(body.end(), path.begin(), path.end());
    return answer(500, "Internal Server Error", origin, "text/plain", std::move(body));
  }
  if (found->key.ends_with(".html")) make_utf8_lossy(found->page);
  const std::string_view type = choose_content_type(path, found->page);
  return answer(200, "OK", origin, type, std::move(found->page));
}

LocalAnswer bad_request_answer() {
  return {400, "Bad Request", {}, {}};
}

}  // namespace platform
