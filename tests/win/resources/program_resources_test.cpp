// The resources of lumeta.exe, loaded as a data file: the resource tree, the icon group and its
// images, the manifest and the version record.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "icon_group.h"
#include "pe_resources.h"
#include "program_file.h"

namespace lumeta::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // type, id, language

// Every resource as (type, id, language), in stored tree order: ascending type, then id. The tests
// below use type 3 for the six icon images, 14 for the group, 16 for the version record and 24 for
// the manifest.
const std::vector<Key> kTree = {
    {3, 1, 1033}, {3, 2, 1033},      {3, 3, 1033},  {3, 4, 1033},  {3, 5, 1033},
    {3, 6, 1033}, {14, 32512, 1033}, {16, 1, 1033}, {24, 1, 1033},
};

// Compared byte for byte, so the leading and trailing spaces and the single line are part of the
// expectation.
const std::string kManifest =
    " <assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"> <dependency>"
    " <dependentAssembly> <assemblyIdentity type=\"win32\""
    " name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\""
    " publicKeyToken=\"6595b64144ccf1df\" language=\"*\" /> </dependentAssembly> </dependency>"
    " </assembly> ";

// Filled by the enumeration callbacks through their LONG_PTR parameter; named counts the types and
// names given as strings rather than integer ids.
struct Enumerated {
  std::set<Key> keys;
  int named = 0;
};

// For integer ids the pointer value is the id, so casting recovers it; a string name would be
// recorded as a pointer value, which named makes visible.
BOOL CALLBACK on_language(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
  reinterpret_cast<Enumerated*>(param)->keys.insert(
      {static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(type)),
       static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name)), language});
  return TRUE;
}

BOOL CALLBACK on_name(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  if (!IS_INTRESOURCE(name)) ++reinterpret_cast<Enumerated*>(param)->named;
  // Returning the nested enumeration's result stops the outer enumeration when an inner one fails.
  return EnumResourceLanguagesW(module, type, name, on_language, param);
}

BOOL CALLBACK on_type(HMODULE module, LPWSTR type, LONG_PTR param) {
  if (!IS_INTRESOURCE(type)) ++reinterpret_cast<Enumerated*>(param)->named;
  // Types enumerate their names, and each name enumerates its languages, so every leaf reaches
  // on_language.
  return EnumResourceNamesW(module, type, on_name, param);
}

ResourceDirectory program_resource_directory() {
  return read_resource_directory(read_whole_file(program_file()));
}

// Matches type and id only, ignoring language; returns the first match, or nullptr when there is
// none.
const RawResource* find(const ResourceDirectory& directory, std::uint32_t type, std::uint32_t id) {
  for (const RawResource& resource : directory.resources) {
    if (resource.type == type && resource.id == id) return &resource;
  }
  return nullptr;
}

TEST(ProgramResources, EnumerationYieldsExactlyTheFourTypesAndNineResources) {
  const HMODULE module =
      LoadLibraryExW(program_file_w().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  Enumerated found;
  EXPECT_TRUE(EnumResourceTypesW(module, on_type, reinterpret_cast<LONG_PTR>(&found)));
  FreeLibrary(module);

  // The set comparison ignores order and duplicates; the stored order is checked by the next test.
  EXPECT_EQ(found.keys, std::set<Key>(kTree.begin(), kTree.end()));
  EXPECT_EQ(found.named, 0);
}

TEST(ProgramResources, StoredTreeHasNumericAscendingIdsZeroStampsAndVersions) {
  const ResourceDirectory directory = program_resource_directory();

  std::vector<Key> keys;
  for (const RawResource& resource : directory.resources) {
    keys.emplace_back(resource.type, resource.id, resource.language);
  }
  EXPECT_EQ(keys, kTree);
  // 1 + 4 + 9 = 14 tables: a language table per resource, since each resource has one id.
  ASSERT_EQ(directory.tables.size(), 1u + 4 + 9);  // root, one per type, one per resource
  for (const ResourceDirectoryTable& table : directory.tables) {
    EXPECT_EQ(table.time_stamp, 0u);
    EXPECT_EQ(table.major_version, 0);
    EXPECT_EQ(table.minor_version, 0);
    EXPECT_EQ(table.named_entries, 0);
    for (std::size_t i = 0; i < table.ids.size(); ++i) {
      // A set high bit would mark an entry that holds a name offset instead of an id.
      EXPECT_EQ(table.ids[i] & 0x80000000u, 0u) << "a named entry";
      if (i > 0) {
        // Strictly ascending also rules out duplicate ids within a table.
        EXPECT_LT(table.ids[i - 1], table.ids[i]);
      }
    }
  }
}

TEST(ProgramResources, IconGroupAndImagesAreTheGeneratedBytes) {
  const ResourceDirectory directory = program_resource_directory();
  const auto images = icons::group_images();
  for (std::uint32_t id = 1; id <= 6; ++id) {
    const RawResource* image = find(directory, 3, id);
    ASSERT_NE(image, nullptr) << id;
    EXPECT_EQ(image->data, Bytes(images[id - 1].begin(), images[id - 1].end())) << id;
  }
  const RawResource* group = find(directory, 14, 32512);
  ASSERT_NE(group, nullptr);
  const auto expected = icons::group_directory();
  EXPECT_EQ(group->data, Bytes(expected.begin(), expected.end()));

  // Each entry's bytes-in-resource is the size of the image resource it names; 256 is stored as 0.
  const std::uint8_t widths[] = {16, 24, 32, 48, 64, 0};
  for (int i = 0; i < 6; ++i) {
    // The group data is a 6-byte header followed by 14-byte entries, each with width at 0, height
    // at 1, byte count at 8 and id at 12; entry 2, for example, starts at 6 + 28 = 34.
    const std::uint8_t* entry = group->data.data() + 6 + 14 * i;
    std::uint32_t bytes;
    std::uint16_t id;
    std::memcpy(&bytes, entry + 8, 4);
    std::memcpy(&id, entry + 12, 2);
    EXPECT_EQ(entry[0], widths[i]);
    EXPECT_EQ(entry[1], widths[i]);
    EXPECT_EQ(id, i + 1);
    // Ties each entry's byte count to the actual length of the image resource it names.
    EXPECT_EQ(bytes, find(directory, 3, id)->data.size());
  }
}

TEST(ProgramResources, ManifestIsOneAsciiLineWithOnlyTheCommonControlsDependency) {
  const ResourceDirectory directory = program_resource_directory();
  const RawResource* manifest = find(directory, 24, 1);
  ASSERT_NE(manifest, nullptr);
  // Compares the stored bytes with kManifest exactly, so no BOM, line breaks or other bytes are
  // allowed.
  EXPECT_EQ(std::string(manifest->data.begin(), manifest->data.end()), kManifest);
}

}  // namespace
}  // namespace lumeta::testing
