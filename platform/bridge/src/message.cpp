// Reading call messages and placing the calling page.

#include <charconv>

#include "json.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"
#include "platform/permissions/url_parts.h"

namespace platform {
namespace {

// The largest integer that a JavaScript number holds exactly.
constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53) - 1;

// The longest name literal worth decoding: every name that the bridge knows fits, even with
// each character escaped.
constexpr std::size_t kMaxNameLiteral = 2 + 6 * 5;

// The longest token literal worth decoding: the token's digits, each escaped.
constexpr std::size_t kMaxTokenLiteral = 2 + 6 * kDocumentTokenDigits;

// The longest key literal worth decoding: the key's digits, each escaped.
constexpr std::size_t kMaxKeyLiteral = 2 + 6 * 2 * InvokeKey::kBytes;

std::optional<std::uint64_t> call_id(std::string_view token) {
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), id);
  // Only plain integers: from_chars stops at "-", ".", "e", '"' and reports overflow.
  if (error != std::errc() || end != token.data() + token.size() || id > kMaxCallId) {
    return std::nullopt;
  }
  return id;
}

bool has_name(const json::Member& member, std::string_view name) {
  if (member.name.size() > kMaxNameLiteral) return false;
  return json::read_string(member.name) == name;
}

// The first member called `name` among those kept.
const json::Member* find(const json::Document& document, std::string_view name) {
  for (const json::Member& member : document.members) {
    if (has_name(member, name)) return &member;
  }
  return nullptr;
}

bool right_key(const json::Document& document, const InvokeKey& key) {
  const json::Member* member = find(document, "key");
  if (member == nullptr || member->value.size() > kMaxKeyLiteral) return false;
  const std::optional<std::string> text = json::read_string(member->value);
  return text && key.matches(*text);
}

// The calling document's token: exactly its lower-case hexadecimal digits.
std::optional<std::string> document_token(const json::Member& member) {
  if (member.value.size() > kMaxTokenLiteral) return std::nullopt;
  std::optional<std::string> token = json::read_string(member.value);
  if (!token || token->size() != kDocumentTokenDigits) return std::nullopt;
  for (char c : *token) {
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return std::nullopt;
  }
  return token;
}

// The call's members, once the key is known to be right.
std::optional<InvokeRequest> call(const json::Document& document) {
  if (document.member_count != 5) return std::nullopt;
  const json::Member* token = find(document, "token");
  const json::Member* id = find(document, "id");
  const json::Member* command = find(document, "cmd");
  const json::Member* args = find(document, "args");
  // With "key" these are five different names: the five members are exactly these.
  if (token == nullptr || id == nullptr || command == nullptr || args == nullptr ||
      args->value.front() != '{') {
    return std::nullopt;
  }
  std::optional<std::string> caller = document_token(*token);
  std::optional<std::uint64_t> number = call_id(id->value);
  std::optional<std::string> name = json::read_string(command->value);
  if (!caller || !number || !name) return std::nullopt;
  return InvokeRequest{std::move(*caller), *number, std::move(*name)};
}

}  // namespace

ReadMessage read_message(std::string_view message, const InvokeKey& key) {
  using Kind = ReadMessage::Kind;
  if (message.size() > kMaxMessageBytes) return {};
  const std::optional<json::Document> document = json::check(message);
  if (!document || !document->object) return {};
  if (!right_key(*document, key)) return ReadMessage{Kind::kWrongKey, {}};
  std::optional<InvokeRequest> request = call(*document);
  if (!request) return {};
  return ReadMessage{Kind::kCall, std::move(*request)};
}

bool is_local_page(std::string_view page_url, std::string_view local_origin) {
  std::optional<UrlParts> page = split_url(page_url);
  std::optional<UrlParts> origin = split_url(local_origin);
  return page && origin && origin->rest == "/" && !origin->authority.empty() &&
         page->scheme == origin->scheme && page->authority == origin->authority;
}

}  // namespace platform
