/*
 * Parses the resource section of a PE32+ file from its raw bytes, without loading the file.
 * read_resource_directory reads the file headers and the section table, and turns the resource
 * data directory's address into a file offset. A TreeWalker rooted at that offset then walks the
 * tree recursively, recording each directory table and each leaf's data in stored order. Reader
 * bounds-checks every little-endian read, so a truncated file or an out-of-range offset raises
 * std::runtime_error.
 */
#include "pe_resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace lumeta::testing {
namespace {

class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint32_t u16(std::size_t at) const { return u(at, 2); }
  std::uint32_t u32(std::size_t at) const { return u(at, 4); }
  // The test is written as count > size - at so that at + count cannot overflow; at == size with
  // count 0 passes.
  void check(std::size_t at, std::size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at) throw std::runtime_error("truncated");
  }

 private:
  // Little-endian: the loop starts at the highest byte and shifts each one in, so bytes 0x34 0x12
  // give 0x1234.
  std::uint32_t u(std::size_t at, int count) const {
    check(at, count);
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes_[at + i];
    return value;
  }
  // Held by reference, so the vector must outlive the Reader.
  const std::vector<std::uint8_t>& bytes_;
};

// address is the section's virtual address; the fields are filled from header offsets 12, 8, 16
// and 20, in that order.
struct Section {
  std::uint32_t address, virtual_size, raw_size, raw_offset;
};

class TreeWalker {
 public:
  TreeWalker(const std::vector<std::uint8_t>& file, std::vector<Section> sections, std::size_t root)
      : file_(file), in_(file), sections_(std::move(sections)), root_(root) {}

  // offset is relative to the resource root. Depth 0 holds types, 1 ids and 2 languages, and path
  // carries the ids chosen above the current table.
  void walk(std::uint32_t offset, int depth, std::vector<std::uint32_t> path,
            ResourceDirectory& out) {
    if (depth > 2) throw std::runtime_error("resource tree deeper than three levels");
    const std::size_t at = root_ + offset;
    ResourceDirectoryTable table{in_.u32(at),
                                 in_.u32(at + 4),
                                 static_cast<std::uint16_t>(in_.u16(at + 8)),
                                 static_cast<std::uint16_t>(in_.u16(at + 10)),
                                 static_cast<std::uint16_t>(in_.u16(at + 12)),
                                 static_cast<std::uint16_t>(in_.u16(at + 14)),
                                 {}};
    const int count = table.named_entries + table.id_entries;
    // Entries are 8 bytes each after the 16-byte header; the first double word is the id, or a
    // name offset.
    for (int i = 0; i < count; ++i) table.ids.push_back(in_.u32(at + 16 + 8 * i));
    out.tables.push_back(table);
    for (int i = 0; i < count; ++i) {
      const std::uint32_t target = in_.u32(at + 16 + 8 * i + 4);
      std::vector<std::uint32_t> here = path;
      here.push_back(table.ids[i]);
      // With the high bit set, the low 31 bits give a subdirectory's offset; otherwise they point
      // to a data entry whose first two double words are the address and the size.
      if (target & 0x80000000u) {
        walk(target & 0x7FFFFFFFu, depth + 1, here, out);
      } else {
        if (depth != 2) throw std::runtime_error("resource data above the language level");
        // The data entry stores a virtual address, not a root-relative offset, so it must be
        // mapped through the sections.
        const std::size_t data = to_file_offset(in_.u32(root_ + target));
        const std::uint32_t size = in_.u32(root_ + target + 4);
        in_.check(data, size);
        out.resources.push_back(RawResource{
            here[0], here[1], here[2], {file_.begin() + data, file_.begin() + data + size}});
      }
    }
  }

  std::size_t to_file_offset(std::uint32_t address) const {
    for (const Section& s : sections_) {
      // Comparing with the larger of the two sizes accepts addresses inside either extent; the
      // subtraction form avoids overflow.
      if (address >= s.address && address - s.address < std::max(s.virtual_size, s.raw_size)) {
        return s.raw_offset + (address - s.address);
      }
    }
    throw std::runtime_error("address outside every section");
  }

 private:
  const std::vector<std::uint8_t>& file_;
  Reader in_;
  std::vector<Section> sections_;
  std::size_t root_;
};

}  // namespace

ResourceDirectory read_resource_directory(const std::vector<std::uint8_t>& file) {
  const Reader in(file);
  // The file offset of the PE header is stored at 0x3C.
  const std::uint32_t pe = in.u32(0x3C);
  if (in.u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
  const std::uint32_t section_count = in.u16(pe + 6);
  const std::size_t optional = pe + 24;
  if (in.u16(optional) != 0x20B) throw std::runtime_error("not a PE32+ file");
  // In a PE32+ optional header the 8-byte data directories start at 112; entry 2 is the resource
  // table, and only its address is read.
  const std::uint32_t resource_address = in.u32(optional + 112 + 2 * 8);
  std::vector<Section> sections;
  // The section table follows the optional header, whose size is stored at pe + 20; each section
  // header is 40 bytes.
  const std::size_t table = optional + in.u16(pe + 20);
  for (std::uint32_t i = 0; i < section_count; ++i) {
    const std::size_t at = table + 40 * i;
    sections.push_back({in.u32(at + 12), in.u32(at + 8), in.u32(at + 16), in.u32(at + 20)});
  }
  // The root of 0 is never walked; this walker only serves to map the resource address before the
  // real root is known.
  TreeWalker probe(file, sections, 0);
  TreeWalker walker(file, sections, probe.to_file_offset(resource_address));
  ResourceDirectory out;
  walker.walk(0, 0, {}, out);
  return out;
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace lumeta::testing
