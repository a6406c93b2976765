// The icon reading against a scripted stand-in for its system calls.
#include "context/default_window_icon_reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "platform/os/failure.h"

namespace lumeta {
namespace {

// Fixed handle values let the fake give each handle a readable name in its call log.
constexpr IconHandle kModule = 0x1000;
constexpr IconHandle kIcon = 0x2000;
constexpr IconHandle kColour = 0x3000;
constexpr IconHandle kMask = 0x4000;
// All bits set, the handle value the tests use as invalid.
constexpr IconHandle kInvalid = ~IconHandle{0};

// Records every call by name; its answers are set by each test.
class FakeIconSystem : public IconSystem {
 public:
  // With these defaults every call succeeds: 32 x 32 metrics, a module, an icon, and icon
  // information with both a colour and a mask bitmap.
  int width_metric = 32;
  int height_metric = 32;
  IconHandle module = kModule;
  IconHandle icon = kIcon;
  bool icon_info_succeeds = true;
  IconInformation information{.is_icon = true, .mask = kMask, .colour = kColour};
  // The 32-bit pixels that GetDIBits copies from each bitmap, and how many lines it reports
  // (the number asked for when absent).
  std::map<IconHandle, std::vector<std::uint8_t>> bitmap_pixels;
  // Lets a test make GetDIBits report a different line count for one bitmap, to force a short or
  // failed read.
  std::map<IconHandle, int> lines_reported;

  // Every call in the order it was made, with its arguments, so tests can compare the whole
  // sequence.
  std::vector<std::string> calls;
  // A copy of each header as it was passed to GetDIBits, before the fake changes anything.
  std::vector<BitmapInformation> headers;
  // True when the record passed to GetIconInfo was all zeros before the call.
  bool icon_info_record_was_zero = false;
  // Starts true and is ANDed over every byte of every buffer GetDIBits is asked to fill, so one
  // nonzero byte in any call makes it false.
  bool buffers_were_zero = true;

  // Only the calls that free something, in the order they were made.
  std::vector<std::string> releases() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call.starts_with("Delete") || call.starts_with("Destroy")) out.push_back(call);
    }
    return out;
  }

  int get_system_metrics(int index) override {
    calls.push_back("GetSystemMetrics(" + std::to_string(index) + ")");
    // Any index other than the width metric gets the height answer.
    return index == kIconWidthMetric ? width_metric : height_metric;
  }
  IconHandle get_module_handle() override {
    calls.push_back("GetModuleHandleW");
    return module;
  }
  IconHandle load_image(IconHandle from, std::uint16_t id, std::uint32_t type, int width,
                        int height, std::uint32_t flags) override {
    calls.push_back("LoadImageW(" + name(from) + "," + std::to_string(id) + "," +
                    std::to_string(type) + "," + std::to_string(width) + "," +
                    std::to_string(height) + "," + std::to_string(flags) + ")");
    return icon;
  }
  bool get_icon_info(IconHandle of, IconInformation& record) override {
    calls.push_back("GetIconInfo(" + name(of) + ")");
    // Checked before the record is overwritten, so it shows what the caller passed in.
    icon_info_record_was_zero = !record.is_icon && record.x_hotspot == 0 && record.y_hotspot == 0 &&
                                record.mask == 0 && record.colour == 0;
    if (!icon_info_succeeds) return false;
    record = information;
    return true;
  }
  IconHandle create_compatible_dc(IconHandle dc) override {
    // Each new context gets the next number above 0x9000, logged as dc1, dc2 and so on.
    const IconHandle created = 0x9000 + ++dcs_;
    calls.push_back("CreateCompatibleDC(" + std::to_string(dc) + ")=" + name(created));
    return created;
  }
  int get_dibits(IconHandle dc, IconHandle bitmap, std::uint32_t start, std::uint32_t lines,
                 void* bits, BitmapInformation& record, std::uint32_t usage) override {
    calls.push_back("GetDIBits(" + name(dc) + "," + name(bitmap) + "," + std::to_string(start) +
                    "," + std::to_string(lines) + "," + std::to_string(usage) + ")");
    headers.push_back(record);
    auto* out = static_cast<std::uint8_t*>(bits);
    // The buffer is taken to hold `lines` rows of `width` 32-bit pixels, the header's width as set
    // by the caller.
    const std::size_t size = std::size_t{static_cast<std::uint32_t>(record.width)} * lines * 4;
    // Runs before the copy, so it tests whether the caller zeroed the buffer.
    for (std::size_t i = 0; i < size; ++i) buffers_were_zero &= out[i] == 0;
    const auto source = bitmap_pixels.find(bitmap);
    // No pixels for this bitmap means zero lines, the failure answer.
    if (source == bitmap_pixels.end()) return 0;
    // Copies at most the buffer's size; a shorter source leaves the rest as it was.
    std::copy_n(source->second.begin(), std::min(size, source->second.size()), out);
    const auto reported = lines_reported.find(bitmap);
    // Reports the number of lines asked for unless a test set another count.
    return reported == lines_reported.end() ? static_cast<int>(lines) : reported->second;
  }
  bool delete_dc(IconHandle dc) override {
    calls.push_back("DeleteDC(" + name(dc) + ")");
    return true;
  }
  bool delete_object(IconHandle object) override {
    calls.push_back("DeleteObject(" + name(object) + ")");
    return true;
  }
  bool destroy_icon(IconHandle of) override {
    calls.push_back("DestroyIcon(" + name(of) + ")");
    return true;
  }

 private:
  // Known handles show by name and contexts as dcN; any other value shows as a number.
  static std::string name(IconHandle handle) {
    static const std::map<IconHandle, std::string> names = {
        {kModule, "module"}, {kIcon, "icon"}, {kColour, "colour"}, {kMask, "mask"}};
    if (auto found = names.find(handle); found != names.end()) return found->second;
    if (handle > 0x9000 && handle < 0xA000) return "dc" + std::to_string(handle - 0x9000);
    return std::to_string(static_cast<long long>(handle));
  }
  int dcs_ = 0;
};

// width x height pixels in the order blue, green, red, alpha, each with the same bytes.
std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height,
                                std::vector<std::uint8_t> bgra) {
  // Repeats the same four bytes width times height times.
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), bgra.begin(), bgra.end());
  return pixels;
}

TEST(LoadDefaultWindowIcon, OpaqueImageIsSwappedToRgbaAndTheMaskIsNotRead) {
  FakeIconSystem system;
  // 32 x 32 with a distinct first and last pixel, so that row order and swap both show.
  std::vector<std::uint8_t> pixels = solid(32, 32, {10, 20, 30, 255});
  // The first pixel gets blue 1, green 2, red 3, and the last pixel blue 7 and red 9.
  pixels[0] = 1, pixels[1] = 2, pixels[2] = 3;
  pixels[pixels.size() - 4] = 7, pixels[pixels.size() - 2] = 9;
  system.bitmap_pixels[kColour] = pixels;

  const auto icon = load_default_window_icon(system);

  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  // Blue and red change places: the first pixel becomes 3, 2, 1 and the last has red 7 and blue 9,
  // the rows staying in the same order.
  std::vector<std::uint8_t> expected = solid(32, 32, {30, 20, 10, 255});
  expected[0] = 3, expected[1] = 2, expected[2] = 1;
  expected[expected.size() - 4] = 9, expected[expected.size() - 2] = 7;
  EXPECT_EQ(icon->pixels, expected);
  EXPECT_TRUE(system.icon_info_record_was_zero);
  // Alpha is 255 throughout, so only the colour bitmap is read through one context, and after it
  // the colour bitmap, the mask and the icon are freed in that order.
  EXPECT_EQ(system.calls,
            (std::vector<std::string>{
                "GetSystemMetrics(11)", "GetSystemMetrics(12)", "GetModuleHandleW",
                "LoadImageW(module,32512,1,32,32,0)", "GetIconInfo(icon)",
                "CreateCompatibleDC(0)=dc1", "GetDIBits(dc1,colour,0,32,0)", "DeleteDC(dc1)",
                "DeleteObject(colour)", "DeleteObject(mask)", "DestroyIcon(icon)"}));
}

TEST(LoadDefaultWindowIcon, AllAlphaZeroTakesTheAlphaFromTheMask) {
  FakeIconSystem system;
  system.width_metric = 2;
  system.height_metric = 2;
  // Every alpha is zero, which makes the reader read the mask for alpha.
  system.bitmap_pixels[kColour] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  // Black (mask bit 0) covers the pixel, white (mask bit 1) lets the background show.
  system.bitmap_pixels[kMask] = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};

  const auto icon = load_default_window_icon(system);

  ASSERT_TRUE(icon.has_value());
  // Mask 0 gives alpha 255 and mask 255 gives alpha 0: pixels 0 and 3 are opaque, pixels 1 and 2
  // clear.
  EXPECT_EQ(icon->pixels,
            (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 255}));
  // Skips the two metric calls, the module, the image load and GetIconInfo.
  const std::vector<std::string> after_icon_info(system.calls.begin() + 5, system.calls.end());
  // Each bitmap is read through its own context, which is deleted before the next read starts.
  EXPECT_EQ(after_icon_info,
            (std::vector<std::string>{
                "CreateCompatibleDC(0)=dc1", "GetDIBits(dc1,colour,0,2,0)", "DeleteDC(dc1)",
                "CreateCompatibleDC(0)=dc2", "GetDIBits(dc2,mask,0,2,0)", "DeleteDC(dc2)",
                "DeleteObject(colour)", "DeleteObject(mask)", "DestroyIcon(icon)"}));
  ASSERT_EQ(system.headers.size(), 2u);
  EXPECT_EQ(system.headers[1].width, 2);
  // The mask is asked for at the icon's width with a negative height, top-down rows like the
  // colour read.
  EXPECT_EQ(system.headers[1].height, -2);
}

TEST(LoadDefaultWindowIcon, OneNonZeroAlphaKeepsTheWholeAlphaChannel) {
  // A nonzero alpha at the first, second or last pixel is enough.
  for (std::size_t position : {0u, 1u, 3u}) {
    FakeIconSystem system;
    system.width_metric = 2;
    system.height_metric = 2;
    std::vector<std::uint8_t> colour = solid(2, 2, {1, 2, 3, 0});
    colour[position * 4 + 3] = 17;
    system.bitmap_pixels[kColour] = colour;
    system.bitmap_pixels[kMask] = solid(2, 2, {0, 0, 0, 0});

    const auto icon = load_default_window_icon(system);

    ASSERT_TRUE(icon.has_value()) << position;
    std::vector<std::uint8_t> expected = solid(2, 2, {3, 2, 1, 0});
    expected[position * 4 + 3] = 17;
    // The alpha bytes are kept as read, zeros included, not replaced from the mask.
    EXPECT_EQ(icon->pixels, expected) << position;
    EXPECT_EQ(system.headers.size(), 1u) << "the mask was read; position " << position;
  }
}

TEST(LoadDefaultWindowIcon, MetricsThatAreNotPositiveBecome32EachOnItsOwn) {
  struct Case {
    int width_metric, height_metric;
    std::uint32_t width, height;
  };
  for (const Case& c :
       {Case{0, 48, 32, 48}, Case{48, -1, 48, 32}, Case{-7, 0, 32, 32}, Case{16, 24, 16, 24}}) {
    FakeIconSystem system;
    system.width_metric = c.width_metric;
    system.height_metric = c.height_metric;
    system.bitmap_pixels[kColour] = solid(c.width, c.height, {0, 0, 0, 255});

    const auto icon = load_default_window_icon(system);

    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, c.width);
    EXPECT_EQ(icon->height, c.height);
    EXPECT_EQ(icon->pixels.size(), std::size_t{c.width} * c.height * 4);
    // Call 3 is the image load, which must ask for the chosen size.
    EXPECT_EQ(system.calls[3], "LoadImageW(module,32512,1," + std::to_string(c.width) + "," +
                                   std::to_string(c.height) + ",0)");
    EXPECT_EQ(system.headers.at(0).width, static_cast<std::int32_t>(c.width));
    // The pixel read uses the same size, its height negative for top-down rows.
    EXPECT_EQ(system.headers.at(0).height, -static_cast<std::int32_t>(c.height));
  }
}

TEST(LoadDefaultWindowIcon, EachFailureGivesNoIconAndReleasesWhatWasHeld) {
  struct Case {
    const char* name;
    void (*arrange)(FakeIconSystem&);
    std::vector<std::string> releases;
  };
  // Each case changes one thing from the default success; the expected releases are exactly what
  // was held, in the order context, colour, mask, icon.
  const Case cases[] = {
      {"no module", [](FakeIconSystem& s) { s.module = 0; }, {}},
      {"no icon resource", [](FakeIconSystem& s) { s.icon = 0; }, {}},
      {"icon handle -1", [](FakeIconSystem& s) { s.icon = kInvalid; }, {}},
      {"no icon information",
       [](FakeIconSystem& s) { s.icon_info_succeeds = false; },
       {"DestroyIcon(icon)"}},
      {"monochrome",
       [](FakeIconSystem& s) { s.information.colour = 0; },
       {"DeleteObject(mask)", "DestroyIcon(icon)"}},
      {"monochrome, colour -1, no mask",
       [](FakeIconSystem& s) { s.information = {.mask = kInvalid, .colour = kInvalid}; },
       {"DestroyIcon(icon)"}},
      {"colour read fails",
       [](FakeIconSystem& s) { s.lines_reported[kColour] = 31; },
       {"DeleteDC(dc1)", "DeleteObject(colour)", "DeleteObject(mask)", "DestroyIcon(icon)"}},
      {"colour read fails, no mask",
       [](FakeIconSystem& s) {
         // A zero mask handle means there is no mask, so no DeleteObject(mask) is expected.
         s.lines_reported[kColour] = 0;
         s.information.mask = 0;
       },
       {"DeleteDC(dc1)", "DeleteObject(colour)", "DestroyIcon(icon)"}},
      {"mask read fails",
       [](FakeIconSystem& s) {
         // Alpha zero throughout forces the mask read, which then reports no lines.
         s.bitmap_pixels[kColour] = solid(32, 32, {1, 2, 3, 0});
         s.lines_reported[kMask] = 0;
       },
       {"DeleteDC(dc1)", "DeleteDC(dc2)", "DeleteObject(colour)", "DeleteObject(mask)",
        "DestroyIcon(icon)"}},
  };
  for (const Case& c : cases) {
    FakeIconSystem system;
    // Alpha 255 by default, so the mask is read only in a case that changes the colour pixels.
    system.bitmap_pixels[kColour] = solid(32, 32, {1, 2, 3, 255});
    system.bitmap_pixels[kMask] = solid(32, 32, {0, 0, 0, 0});
    c.arrange(system);

    EXPECT_FALSE(load_default_window_icon(system).has_value()) << c.name;
    EXPECT_EQ(system.releases(), c.releases) << c.name;
  }
}

TEST(LoadDefaultWindowIcon, CapacityOverflowIsFatalAfterReleasingTheHandles) {
  FakeIconSystem system;
  // INT_MAX x INT_MAX x 4 bytes does not fit, which is what makes the read fail.
  system.width_metric = INT_MAX;
  system.height_metric = INT_MAX;

  // The failure is an exception; reaching the next line means nothing was thrown.
  try {
    load_default_window_icon(system);
    ADD_FAILURE() << "no fatal failure";
  } catch (const platform::FatalFailure& failure) {
    EXPECT_EQ(failure.message(), "capacity overflow");
  }
  // No context was created, and the bitmaps and the icon are still freed before the failure
  // leaves.
  EXPECT_EQ(system.releases(),
            (std::vector<std::string>{"DeleteObject(colour)", "DeleteObject(mask)",
                                      "DestroyIcon(icon)"}));
}

TEST(ReadBitmapPixels, AsksForTopDown32BitRowsAndReturnsThemAsCopied) {
  FakeIconSystem system;
  // 3 x 2 pixels with bytes 1 to 24, so any reordering or cut would show.
  std::vector<std::uint8_t> pixels(3 * 2 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i + 1);
  system.bitmap_pixels[kColour] = pixels;

  const auto read = read_bitmap_pixels(system, kColour, 3, 2);

  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, pixels);
  EXPECT_TRUE(system.buffers_were_zero);
  EXPECT_EQ(system.calls,
            (std::vector<std::string>{"CreateCompatibleDC(0)=dc1", "GetDIBits(dc1,colour,0,2,0)",
                                      "DeleteDC(dc1)"}));
  ASSERT_EQ(system.headers.size(), 1u);
  const BitmapInformation& header = system.headers[0];
  // A 40-byte header asking for 32-bit pixels with no compression, width 3 and height -2 for
  // top-down rows, with every other field zero.
  EXPECT_EQ(header.size, 40u);
  EXPECT_EQ(header.width, 3);
  EXPECT_EQ(header.height, -2);
  EXPECT_EQ(header.planes, 1);
  EXPECT_EQ(header.bit_count, 32);
  EXPECT_EQ(header.compression, 0u);
  EXPECT_EQ(header.size_image, 0u);
  EXPECT_EQ(header.x_pels_per_meter, 0);
  EXPECT_EQ(header.y_pels_per_meter, 0);
  EXPECT_EQ(header.colours_used, 0u);
  EXPECT_EQ(header.colours_important, 0u);
  EXPECT_EQ(header.colour, (std::array<std::uint8_t, 4>{}));
}

TEST(ReadBitmapPixels, FailsUnlessEveryLineIsCopied) {
  // Two lines are asked for; zero, one, three and -1 all fail, so even more lines than asked is
  // refused.
  for (int lines : {0, 1, 3, -1}) {
    FakeIconSystem system;
    system.bitmap_pixels[kColour] = solid(4, 2, {1, 1, 1, 1});
    system.lines_reported[kColour] = lines;

    EXPECT_FALSE(read_bitmap_pixels(system, kColour, 4, 2).has_value()) << lines;
    // The context is deleted on failure too.
    EXPECT_EQ(system.releases(), (std::vector<std::string>{"DeleteDC(dc1)"})) << lines;
  }
}

TEST(ReadBitmapPixels, SizePastTheLargestAllocationIsFatalBeforeAnyCall) {
  FakeIconSystem system;
  // 2^31 x 2^30 pixels of 4 bytes: 2^63 bytes, one past the largest allocation.
  EXPECT_THROW(read_bitmap_pixels(system, kColour, 1u << 31, 1u << 30), platform::FatalFailure);
  // The size is checked before any context is created.
  EXPECT_TRUE(system.calls.empty());
}

}  // namespace
}  // namespace lumeta
