// The icon group as the system's icon functions read it: from lumeta.exe at every size, and as
// the default window icon of this test program (which links the same resources).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "context/default_window_icon.h"
#include "context/default_window_icon_win.h"
#include "icon_group.h"
#include "program_file.h"
#include "wic_png.h"

namespace lumeta::testing {
namespace {

// Listed in the group's entry order: the size at index i is image id i + 1.
constexpr std::uint32_t kGroupSizes[] = {16, 24, 32, 48, 64, 256};

// The real system calls, counting the bitmaps that are read and the handles that are released.
class CountingIconSystem : public Win32IconSystem {
 public:
  // The last record that get_icon_info returned, so the test can name the colour bitmap that was
  // read.
  IconInformation information;
  // Every bitmap passed to get_dibits, in call order.
  std::vector<IconHandle> bitmaps_read;
  // Counts delete_object and destroy_icon calls together.
  int releases = 0;

  bool get_icon_info(IconHandle icon, IconInformation& record) override {
    const bool ok = Win32IconSystem::get_icon_info(icon, record);
    information = record;
    return ok;
  }
  int get_dibits(IconHandle dc, IconHandle bitmap, std::uint32_t start, std::uint32_t lines,
                 void* bits, BitmapInformation& record, std::uint32_t usage) override {
    bitmaps_read.push_back(bitmap);
    return Win32IconSystem::get_dibits(dc, bitmap, start, lines, bits, record, usage);
  }
  bool delete_object(IconHandle object) override {
    ++releases;
    return Win32IconSystem::delete_object(object);
  }
  bool destroy_icon(IconHandle icon) override {
    ++releases;
    return Win32IconSystem::destroy_icon(icon);
  }
};

// When decoding fails, records a test failure and returns an empty image, so the comparison fails
// instead of dereferencing an empty optional.
BgraImage decoded_group_image(std::size_t index) {
  const auto image = decode_png_bgra(icons::group_images()[index]);
  EXPECT_TRUE(image.has_value());
  return image.value_or(BgraImage{});
}

TEST(ProgramIcon, EachSizeLoadsItsOwnOpaqueImage) {
  const HMODULE module =
      LoadLibraryExW(program_file_w().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  Win32IconSystem system;
  for (std::size_t i = 0; i < std::size(kGroupSizes); ++i) {
    const std::uint32_t size = kGroupSizes[i];
    SCOPED_TRACE(size);
    const auto directory = icons::group_directory();
    // With TRUE (icon) and an exact size, the lookup should pick the entry of that size, whose id
    // is its index plus one.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(directory.data()), TRUE, size, size, 0),
              static_cast<int>(i + 1));

    // The module is loaded as a data file, so only its resources can be used.
    const HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, 0);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
    BITMAP colour{};
    ASSERT_EQ(GetObjectW(info.hbmColor, sizeof colour, &colour), static_cast<int>(sizeof colour));
    EXPECT_EQ(colour.bmWidth, static_cast<LONG>(size));
    EXPECT_EQ(colour.bmHeight, static_cast<LONG>(size));

    const auto pixels =
        read_bitmap_pixels(system, reinterpret_cast<IconHandle>(info.hbmColor), size, size);
    ASSERT_TRUE(pixels.has_value());
    // Alpha is byte 3 of each 4-byte BGRA pixel; the streamed p / 4 names the failing pixel.
    for (std::size_t p = 3; p < pixels->size(); p += 4) ASSERT_EQ((*pixels)[p], 255) << p / 4;
    EXPECT_EQ(*pixels, decoded_group_image(i).pixels) << "not the group's image of this size";

    // GetIconInfo hands these bitmaps to the caller, who must free them along with the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(static_cast<HICON>(icon));
  }
  FreeLibrary(module);
}

TEST(ProgramIcon, DefaultWindowIconIsThe32x32ImageInRgbaWithoutReadingTheMask) {
  // The expectation uses the 32-pixel image (group index 2), so it only holds where the system
  // icon size is 32.
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  ASSERT_EQ(GetSystemMetrics(SM_CYICON), 32);
  CountingIconSystem system;

  const auto icon = load_default_window_icon(system);

  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  std::vector<std::uint8_t> expected = decoded_group_image(2).pixels;
  // Swapping bytes 0 and 2 of each pixel turns the decoded BGRA into RGBA.
  for (std::size_t p = 0; p < expected.size(); p += 4) std::swap(expected[p], expected[p + 2]);
  EXPECT_EQ(icon->pixels, expected);
  for (std::size_t p = 3; p < icon->pixels.size(); p += 4) ASSERT_EQ(icon->pixels[p], 255);
  // Exactly one bitmap is read, the colour one, which shows the mask is never passed to
  // get_dibits.
  EXPECT_EQ(system.bitmaps_read, std::vector<IconHandle>{system.information.colour});
  EXPECT_EQ(system.releases, 3) << "colour bitmap, mask bitmap, icon";
}

TEST(ProgramIcon, ProgramEntryReadsTheSameIcon) {
  CountingIconSystem counted;
  const auto expected = load_default_window_icon(counted);
  // The overload without an argument must give the same pixels as the counting system over the
  // real calls.
  const auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value() && expected.has_value());
  EXPECT_EQ(icon->pixels, expected->pixels);
}

}  // namespace
}  // namespace lumeta::testing
