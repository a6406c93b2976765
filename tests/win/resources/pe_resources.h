// Reads the resource directory of a PE file from its bytes, as the file stores it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumeta::testing {

// The header fields of one resource directory table.
struct ResourceDirectoryTable {
  std::uint32_t characteristics = 0;
  std::uint32_t time_stamp = 0;
  std::uint16_t major_version = 0;
  std::uint16_t minor_version = 0;
  std::uint16_t named_entries = 0;
  std::uint16_t id_entries = 0;
  std::vector<std::uint32_t> ids;  // the entries' ids (or name offsets), in stored order
};

// One resource: type, id and language as numbers, and its data.
struct RawResource {
  std::uint32_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t language = 0;
  std::vector<std::uint8_t> data;
  auto operator<=>(const RawResource&) const = default;
};

struct ResourceDirectory {
  std::vector<ResourceDirectoryTable> tables;  // every table of the tree, root first
  std::vector<RawResource> resources;          // in stored order
};

// Throws std::runtime_error when the bytes are not a PE file with a well-formed resource tree.
ResourceDirectory read_resource_directory(const std::vector<std::uint8_t>& file);

std::vector<std::uint8_t> read_whole_file(const std::string& path);

}  // namespace lumeta::testing
