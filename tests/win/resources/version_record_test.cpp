// The version record of lumeta.exe: its stored layout and what the version functions read.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_record.h"
#include "context/build_application_context.h"
#include "pe_resources.h"
#include "program_file.h"

namespace lumeta::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One block of the version record: a 16-bit length, value length and type, a NUL-terminated
// UTF-16 key, the value and the child blocks, each part aligned to 4 bytes.
struct VersionBlock {
  // Read up to its NUL, which is not included.
  std::u16string key;
  // Counted in UTF-16 characters when type is 1, and in bytes otherwise.
  std::uint16_t value_length = 0;
  std::uint16_t type = 0;
  // Exactly the value's bytes, without the padding that follows them.
  Bytes value;
  std::vector<VersionBlock> children;
};

// Little-endian; throws when fewer than two bytes remain.
std::uint16_t u16(const Bytes& data, std::size_t at) {
  if (at + 2 > data.size()) throw std::runtime_error("truncated version record");
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

// Rounds up to a multiple of 4: 6 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t at) {
  return (at + 3) & ~std::size_t{3};
}

// The block's first word is its total length from at; the key, the padded value and the children
// must fit inside it, and children are parsed recursively.
VersionBlock parse_block(const Bytes& data, std::size_t at) {
  VersionBlock block;
  const std::size_t end = at + u16(data, at);
  if (end > data.size()) throw std::runtime_error("block past the record");
  block.value_length = u16(data, at + 2);
  block.type = u16(data, at + 4);
  std::size_t p = at + 6;
  // The key starts after the three 6 bytes of header words and runs to its NUL.
  for (char16_t c; (c = u16(data, p)) != 0; p += 2) block.key += c;
  // Skips the NUL, then pads to the value's 4-byte boundary.
  p = align4(p + 2);
  // Text lengths count characters including the NUL, so "1.0.0" has length 6 and takes 12 bytes.
  const std::size_t value_bytes = block.type == 1 ? block.value_length * 2u : block.value_length;
  if (p + value_bytes > end) throw std::runtime_error("value past the block");
  block.value.assign(data.begin() + p, data.begin() + p + value_bytes);
  // Each child begins with its own length; the next child starts at the aligned end of the
  // previous one, until the parent's end.
  for (p = align4(p + value_bytes); p < end; p = align4(p + u16(data, p))) {
    block.children.push_back(parse_block(data, p));
  }
  return block;
}

// Reads in native order, which is little-endian on Windows, like the stored record.
std::uint32_t u32(const Bytes& value, std::size_t at) {
  std::uint32_t out;
  std::memcpy(&out, value.data() + at, 4);
  return out;
}

// A NUL-terminated UTF-16 value as stored.
Bytes utf16_with_nul(const std::u16string& text) {
  Bytes out;
  // The NUL is appended, and each character is written low byte first, matching the stored form.
  for (char16_t c : text + u'\0') {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

TEST(VersionRecord, StoredLayoutHoldsExactlyTheFixedInfoStringsAndTranslation) {
  const Bytes file = read_whole_file(program_file());
  const ResourceDirectory directory = read_resource_directory(file);
  const RawResource* record = nullptr;
  for (const RawResource& resource : directory.resources) {
    if (resource.type == 16 && resource.id == 1) record = &resource;
  }
  ASSERT_NE(record, nullptr);
  // The stored record is parsed from the file's own bytes, independent of the version functions.
  const VersionBlock root = parse_block(record->data, 0);

  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  // 52 bytes is the 13 double words compared below.
  ASSERT_EQ(root.value_length, 52);
  const std::uint32_t fixed[] = {0xFEEF04BD, 0x00010000, 0x00010000, 0, 0x00010000, 0, 0x3F,
                                 0,          0x00040004, 1,          0, 0,          0};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(u32(root.value, 4 * i), fixed[i]) << "double word " << i;

  // Children are kept in stored order: strings first, then variables.
  ASSERT_EQ(root.children.size(), 2u);
  const VersionBlock& strings = root.children[0];
  const VersionBlock& variables = root.children[1];
  EXPECT_EQ(strings.key, u"StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  EXPECT_EQ(strings.children[0].key, u"000004b0");
  struct Expected {
    std::u16string name, value;
  };
  const Expected expected[] = {{u"CompanyName", u"kestrum"},
                               {u"FileDescription", u"露米塔"},
                               {u"FileVersion", u"1.0.0"},
                               {u"ProductName", u"露米塔"},
                               {u"ProductVersion", u"1.0.0"}};
  const auto& table = strings.children[0].children;
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].key, expected[i].name);
    EXPECT_EQ(table[i].type, 1) << "text";
    // Includes the NUL: "kestrum" is 7 characters, so the stored length is 8.
    EXPECT_EQ(table[i].value_length, expected[i].value.size() + 1) << "characters with the NUL";
    EXPECT_EQ(table[i].value, utf16_with_nul(expected[i].value));
  }

  EXPECT_EQ(variables.key, u"VarFileInfo");
  ASSERT_EQ(variables.children.size(), 1u);
  EXPECT_EQ(variables.children[0].key, u"Translation");
  EXPECT_EQ(variables.children[0].type, 0) << "binary";
  // The two little-endian words 0x0000 and 0x04B0, written as hex, give the table name "000004b0".
  EXPECT_EQ(variables.children[0].value, (Bytes{0x00, 0x00, 0xB0, 0x04}));
}

// lumeta.exe's version information as the version functions return it.
Bytes version_info() {
  const std::wstring path = program_file_w();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) throw std::runtime_error("no version information");
  Bytes info(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    throw std::runtime_error("version information unreadable");
  }
  return info;
}

// The reference points into info, so info must outlive it and must not be resized; the "\\" path
// selects the fixed part.
const VS_FIXEDFILEINFO& fixed_info(Bytes& info) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    throw std::runtime_error("no fixed file information");
  }
  return *fixed;
}

// The string `name` of the string table `table` ("000004b0"), or absent when it is not there.
std::optional<std::wstring> version_string(Bytes& info, const wchar_t* table, const wchar_t* name) {
  wchar_t* text = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
  if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
      text == nullptr || length == 0) {
    return std::nullopt;
  }
  return std::wstring(text);
}

// The UTF-8 byte count is always enough UTF-16 units, and the result is cut to the count returned;
// invalid UTF-8 makes the call return 0, which leaves the string empty.
std::wstring utf16(std::string_view utf8) {
  std::wstring out(utf8.size(), L'\0');
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(VersionRecord, VersionFunctionsFindTheStringsUnderTheTranslationOnly) {
  Bytes info = version_info();
  const VS_FIXEDFILEINFO& fixed = fixed_info(info);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);

  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // One translation: a 2-byte language and a 2-byte code page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04B0);

  const std::pair<const wchar_t*, std::wstring> strings[] = {
      {L"CompanyName", L"kestrum"},
      {L"FileDescription", L"\u9732\u7C73\u5854"},
      {L"FileVersion", L"1.0.0"},
      {L"ProductName", L"\u9732\u7C73\u5854"},
      {L"ProductVersion", L"1.0.0"}};
  for (const auto& [name, value] : strings) {
    EXPECT_EQ(version_string(info, L"000004b0", name), value) << name;
    // A lookup under another table must fail, so the strings exist only under the table named by
    // the translation.
    EXPECT_EQ(version_string(info, L"040904b0", name), std::nullopt)
        << name << " found under the English (United States) table";
  }
}

TEST(VersionRecord, AgreesWithTheApplicationContext) {
  const platform::ApplicationContext context = build_application_context(asset_record());
  const platform::ShellConfig& config = context.config;
  ASSERT_TRUE(config.product_name && config.version);
  Bytes info = version_info();

  // The fixed versions: major, minor and patch of the context's version, 0 as the fourth number.
  const semver::Version& version = context.package_info.version;
  const VS_FIXEDFILEINFO& fixed = fixed_info(info);
  for (const auto& [most, least] :
       {std::pair{fixed.dwFileVersionMS, fixed.dwFileVersionLS},
        std::pair{fixed.dwProductVersionMS, fixed.dwProductVersionLS}}) {
    // Major in the high word and minor in the low, so 1.0.0 gives 0x00010000, and the patch in the
    // high word of the least significant part gives 0.
    EXPECT_EQ(most, version.major << 16 | version.minor);
    EXPECT_EQ(least, version.patch << 16);
  }

  // The company is the second component of the reverse-domain identifier.
  const std::string_view identifier = config.identifier;
  const std::size_t first_dot = identifier.find('.');
  const std::string_view company =
      identifier.substr(first_dot + 1, identifier.find('.', first_dot + 1) - first_dot - 1);
  const std::pair<const wchar_t*, std::string_view> strings[] = {
      {L"CompanyName", company},
      {L"FileDescription", *config.product_name},
      {L"FileVersion", *config.version},
      {L"ProductName", *config.product_name},
      {L"ProductVersion", *config.version}};
  for (const auto& [name, value] : strings) {
    // Converted to UTF-16, so the non-ASCII product name is compared character for character.
    EXPECT_EQ(version_string(info, L"000004b0", name), utf16(value)) << name;
  }
  EXPECT_EQ(context.package_info.product_name, *config.product_name);
}

}  // namespace
}  // namespace lumeta::testing
