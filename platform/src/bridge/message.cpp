// Reading call messages and placing the calling page.

#include <charconv>

#include "bridge/json.h"
#include "platform/bridge/bridge.h"
#include "platform/permissions/url_parts.h"

namespace platform {
namespace {

// The largest integer that a JavaScript number holds exactly.
constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53) - 1;

// Accepts only a number token written as a plain non-negative integer no larger than kMaxCallId;
// e.g. 42 passes, but 4.2, -1, 1e3 and 9007199254740992 give nothing.
std::optional<std::uint64_t> call_id(const json::Value& value) {
  if (value.kind != json::Value::Kind::kNumber) return std::nullopt;
  const std::string& token = value.text;
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), id);
  // Only plain integers: from_chars stops at "-", ".", "e" and reports overflow.
  if (error != std::errc() || end != token.data() + token.size() || id > kMaxCallId) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

std::optional<InvokeRequest> parse_invoke_message(std::string_view message) {
  if (message.size() > kMaxMessageBytes) return std::nullopt;
  // Kept depth 1 stores only the top-level members, so args's contents are checked but never
  // built.
  std::optional<json::Value> root = json::parse(message, 1);
  // The parser already rejects duplicate names, so four names plus the four members found below
  // means no other member is present.
  if (!root || root->kind != json::Value::Kind::kObject || root->names.size() != 4) {
    return std::nullopt;
  }
  const json::Value* key = root->member("key");
  const json::Value* id = root->member("id");
  const json::Value* command = root->member("cmd");
  const json::Value* args = root->member("args");
  if (key == nullptr || id == nullptr || command == nullptr || args == nullptr ||
      key->kind != json::Value::Kind::kString || command->kind != json::Value::Kind::kString ||
      args->kind != json::Value::Kind::kObject) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> number = call_id(*id);
  if (!number) return std::nullopt;
  // Only args's kind is checked here; its contents are not carried into the request.
  return InvokeRequest{key->text, *number, command->text};
}

bool is_local_page(std::string_view page_url, std::string_view local_origin) {
  std::optional<UrlParts> page = split_url(page_url);
  std::optional<UrlParts> origin = split_url(local_origin);
  return page && origin && origin->rest == "/" && !origin->authority.empty() &&
         page->scheme == origin->scheme && page->authority == origin->authority;
}

}  // namespace platform
