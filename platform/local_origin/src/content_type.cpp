/*
 * Picks an answer's content type from the request path and the body. The lowered extension is
 * looked up in kDecisive first; otherwise the body is sniffed, and only when sniffing gives
 * nothing or text/plain is kFallback consulted, with text/html as the last answer. Both tables are
 * searched linearly by exact match.
 */
#include "content_type.h"

#include <string>

#include "sniff/sniff.h"

namespace platform {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Extensions whose type holds whatever the body is.
constexpr ExtensionType kDecisive[] = {
    {"css", "text/css"},          {"less", "text/css"},
    {"sass", "text/css"},         {"styl", "text/css"},
    {"csv", "text/csv"},          {"html", "text/html"},
    {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"json", "application/json"}, {"jsonld", "application/ld+json"},
    {"svg", "image/svg+xml"},     {"txt", "text/plain"},
};

// Extensions consulted only when sniffing finds nothing; any other gives text/html.
constexpr ExtensionType kFallback[] = {
    {"bin", "application/octet-stream"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
};

// Returns a pointer into the constant table, so the string_view it leads to stays valid for the
// whole run.
template <std::size_t N>
const std::string_view* lookup(const ExtensionType (&table)[N], std::string_view extension) {
  for (const auto& entry : table) {
    if (entry.extension == extension) return &entry.type;
  }
  return nullptr;
}

// The part after the last '.', or the whole path without one, in lower case.
std::string lowered_extension(std::string_view request_path) {
  // "Logo.SVG" gives "svg"; "README" has no dot and gives "readme", which matches no entry.
  const std::size_t dot = request_path.rfind('.');
  std::string extension(dot == std::string_view::npos ? request_path
                                                      : request_path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

std::string_view choose_content_type(std::string_view request_path,
                                     std::span<const std::uint8_t> body) {
  const std::string extension = lowered_extension(request_path);
  if (const auto* type = lookup(kDecisive, extension)) return *type;
  const auto sniffed = sniff::content_type(body);
  // A text/plain sniff is passed over, so "data.bin" whose body sniffs as text/plain still gets
  // application/octet-stream from kFallback.
  if (sniffed && *sniffed != "text/plain") return *sniffed;
  if (const auto* type = lookup(kFallback, extension)) return *type;
  return "text/html";
}

}  // namespace platform
