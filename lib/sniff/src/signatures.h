// The binary signatures of the sniffer, in the order in which they are tried.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sniff {

// The body matches when, at `offset`, each byte ANDed with the mask byte ('\xff' where `mask` is
// empty) equals the pattern byte.
struct Signature {
  std::size_t offset;
  std::string_view pattern;
  std::string_view mask;
  std::string_view type;
};

std::span<const Signature> binary_signatures();

}  // namespace sniff
