// The checked-in icon files, the icon group made from them and the Linux program's icon.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "context/default_window_icon.h"
#include "icon_group.h"
#include "platform/context/png_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kGroupSizes[] = {16, 24, 32, 48, 64, 256};

// Returns the whole file under the icon folder. A file that cannot be opened records a failure and
// yields an empty vector, so the checks that follow fail instead of reading stale data.
Bytes read_file(const std::string& name) {
  std::ifstream in(std::string(LUMETA_ICON_FOLDER) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Builds the path of one group image, for example 48 gives "group/48x48.png".
std::string group_file(std::uint32_t size) {
  return "group/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
}

// Reads four bytes at `at` as a big-endian unsigned value, the order PNG and ICNS use for lengths
// and sizes; for example 00 00 00 0D gives 13. The first byte is widened before the 24-bit shift
// so the top bit stays in an unsigned value.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

// Reads `count` bytes at `at` as a little-endian value, the ICO order, folding from the last byte
// down; for example 20 00 with count 2 gives 32. `count` may be at most 4.
std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

// Checks that `png` is a size x size RGBA PNG of the chunks IHDR, one IDAT and IEND only, with
// every pixel opaque.
void expect_opaque_rgba_png(const Bytes& png, std::uint32_t size, const std::string& name) {
  SCOPED_TRACE(name);
  // The fixed eight-byte signature that opens every PNG file.
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), signature);
  std::vector<std::string> chunks;
  // Each chunk is a 4-byte length, a 4-byte type, `length` data bytes and a 4-byte CRC, so one
  // step is 12 + length. The walk stops once fewer than 12 bytes remain, and CRCs are not checked.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const std::string kind(png.begin() + at + 4, png.begin() + at + 8);
    chunks.push_back(kind);
    if (kind == "IHDR") {
      // The header data holds width and height as 4 bytes each, then five single bytes; the
      // assertion stops a short header from being read past its end. Depth 8 with colour type 6 is
      // 8-bit RGBA in PNG.
      ASSERT_EQ(length, 13u);
      EXPECT_EQ(big_endian(png, at + 8), size);
      EXPECT_EQ(big_endian(png, at + 12), size);
      EXPECT_EQ(png[at + 16], 8) << "bit depth";
      EXPECT_EQ(png[at + 17], 6) << "colour type";
      EXPECT_EQ(png[at + 18], 0) << "compression";
      EXPECT_EQ(png[at + 19], 0) << "filter";
      EXPECT_EQ(png[at + 20], 0) << "interlace";
    }
    if (kind == "IEND") {
      // The file must end exactly at the end of the IEND chunk, with no trailing bytes.
      EXPECT_EQ(at + 12 + length, png.size()) << "bytes after IEND";
    }
    at += 12 + length;
  }
  // Comparing the whole list rules out ancillary chunks and split image data across several IDAT
  // chunks.
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  const auto image = platform::decode_png_rgba(png);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, size);
  EXPECT_EQ(image->height, size);
  // Bytes are RGBA, so alpha starts at index 3 and recurs every fourth byte; i / 4 names the
  // pixel, for example i = 7 is pixel 1.
  for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
    ASSERT_EQ(image->pixels[i], 255) << "pixel " << i / 4;
  }
}

TEST(IconFiles, EveryPngIsOpaqueRgbaWithOnlyIhdrIdatIend) {
  for (std::uint32_t size : kGroupSizes)
    expect_opaque_rgba_png(read_file(group_file(size)), size, group_file(size));
  expect_opaque_rgba_png(read_file("32x32.png"), 32, "32x32.png");
  expect_opaque_rgba_png(read_file("128x128.png"), 128, "128x128.png");
  // The @2x file is checked as a 256 by 256 image.
  expect_opaque_rgba_png(read_file("128x128@2x.png"), 256, "128x128@2x.png");
}

TEST(IconFiles, IcoHoldsTheSixGroupImages) {
  const Bytes ico = read_file("icon.ico");
  // The header is reserved, type and count, 2 bytes each, followed by one 16-byte entry per image,
  // so six images need at least 6 + 96 = 102 bytes.
  ASSERT_GE(ico.size(), 6u + 6 * 16);
  EXPECT_EQ(little_endian(ico, 0, 2), 0u);
  EXPECT_EQ(little_endian(ico, 2, 2), 1u);
  ASSERT_EQ(little_endian(ico, 4, 2), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kGroupSizes[i]);
    // The entries must follow the order of kGroupSizes, because entry i is compared with size i.
    const std::size_t entry = 6 + 16 * i;
    // A one-byte width cannot hold 256, so ICO stores 256 as 0.
    const std::uint32_t dimension = kGroupSizes[i] == 256 ? 0 : kGroupSizes[i];
    EXPECT_EQ(ico[entry], dimension);
    EXPECT_EQ(ico[entry + 1], dimension);
    EXPECT_EQ(little_endian(ico, entry + 4, 2), 1u);
    EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u);
    const std::uint32_t size = little_endian(ico, entry + 8, 4);
    const std::uint32_t offset = little_endian(ico, entry + 12, 4);
    // The sum is taken in size_t so a large offset plus size cannot wrap before the bounds check.
    ASSERT_LE(std::size_t{offset} + size, ico.size());
    // Each image must be stored byte for byte as its group PNG.
    EXPECT_EQ(Bytes(ico.begin() + offset, ico.begin() + offset + size),
              read_file(group_file(kGroupSizes[i])));
  }
}

TEST(IconFiles, IcnsHoldsPngImagesOfItsSizes) {
  const Bytes icns = read_file("icon.icns");
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  // The big-endian length after "icns" counts the whole file, including its own 8-byte header.
  EXPECT_EQ(big_endian(icns, 4), icns.size());
  // The entries must appear in exactly this order, each with the pixel size checked against its
  // PNG header.
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}};
  std::size_t at = 8;
  for (const auto& [kind, size] : expected) {
    ASSERT_LE(at + 8, icns.size());
    EXPECT_EQ(std::string(icns.begin() + at, icns.begin() + at + 4), kind);
    // An entry's length includes its own 8-byte type and length header, so the PNG is the bytes
    // from at + 8 up to at + length.
    const std::uint32_t length = big_endian(icns, at + 4);
    ASSERT_LE(at + length, icns.size());
    expect_opaque_rgba_png(Bytes(icns.begin() + at + 8, icns.begin() + at + length), size, kind);
    at += length;
  }
  // No data may follow the last expected entry.
  EXPECT_EQ(at, icns.size());
}

TEST(IconGroup, DirectoryNamesEachImageWithItsSizeAndId) {
  const auto directory = lumeta::icons::group_directory();
  const auto images = lumeta::icons::group_images();
  // The group directory matches the ICO header, but each entry is 14 bytes, ending in a 2-byte
  // resource id instead of a 4-byte offset: 6 + 6 × 14 = 90 bytes.
  ASSERT_EQ(directory.size(), 6u + 6 * 14);
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(little_endian(directory, 0, 2), 0u) << "reserved";
  EXPECT_EQ(little_endian(directory, 2, 2), 1u) << "type";
  EXPECT_EQ(little_endian(directory, 4, 2), 6u) << "count";
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kGroupSizes[i]);
    const std::size_t entry = 6 + 14 * i;
    const std::uint32_t dimension = kGroupSizes[i] == 256 ? 0 : kGroupSizes[i];
    EXPECT_EQ(directory[entry], dimension) << "width";
    EXPECT_EQ(directory[entry + 1], dimension) << "height";
    EXPECT_EQ(directory[entry + 2], 0) << "colour count";
    EXPECT_EQ(directory[entry + 3], 0) << "reserved";
    EXPECT_EQ(little_endian(directory, entry + 4, 2), 1u) << "planes";
    EXPECT_EQ(little_endian(directory, entry + 6, 2), 32u) << "bits per pixel";
    const Bytes file = read_file(group_file(kGroupSizes[i]));
    EXPECT_EQ(little_endian(directory, entry + 8, 4), file.size()) << "bytes in resource";
    // Ids run from 1 in size order, so the 16-pixel image has id 1 and the 256-pixel image has id
    // 6.
    EXPECT_EQ(little_endian(directory, entry + 12, 2), static_cast<std::uint32_t>(i + 1)) << "id";
    EXPECT_EQ(Bytes(images[i].begin(), images[i].end()), file);
  }
}

TEST(DefaultWindowIcon, IsTheGroupsOpaque32x32ImageInRgba) {
  const auto icon = lumeta::load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  // The icon must equal the decoded group 32-pixel file pixel for pixel.
  const auto expected = platform::decode_png_rgba(read_file(group_file(32)));
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(icon->pixels, expected->pixels);
}

}  // namespace
