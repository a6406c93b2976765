#include "drop_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dpi.h"
#include "file_drag.h"

namespace platform::win {
namespace {

using Kind = DragDropEvent::Kind;

// A borderless window whose client area starts at a known screen point.
class TestWindow {
 public:
  TestWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 300, 200, 400, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
  ~TestWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }
  // The screen point of the client point (x, y).
  POINTL screen(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(window_, &point);
    return POINTL{point.x, point.y};
  }

 private:
  HWND window_;
};

struct Recorded {
  std::vector<DragDropEvent> events;
  ComRef<DropTarget> target;
};

Recorded record(HWND window) {
  Recorded recorded;
  auto* events = &recorded.events;
  recorded.target =
      DropTarget::make(window, [events](DragDropEvent event) { events->push_back(event); });
  return recorded;
}

std::string describe(const DragDropEvent& event) {
  static const char* kinds[] = {"entered", "over", "dropped", "left"};
  std::string out = kinds[static_cast<int>(event.kind)];
  out += " " + std::to_string(static_cast<int>(event.x)) + "," +
         std::to_string(static_cast<int>(event.y));
  for (const std::string& path : event.paths) out += " " + path;
  return out;
}

std::vector<std::string> describe(const std::vector<DragDropEvent>& events) {
  std::vector<std::string> out;
  for (const DragDropEvent& event : events) out.push_back(describe(event));
  return out;
}

TEST(DropTarget, FilesDraggedAndDroppedBecomeTheWindowsEventsAndACopy) {
  struct Case {
    const char* name;
    std::vector<std::wstring> paths;
    DWORD offered;
    DWORD effect;  // answered on enter, over and drop
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"files, UTF-16 paths read as UTF-8",
       {L"C:\\drop\\notes.txt", L"Z:\\tmp\\\u9732\u7c73\u5854 \u00e9t\u00e9.md"},
       DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
       DROPEFFECT_COPY,
       {"entered 10,20 C:\\drop\\notes.txt Z:\\tmp\\露米塔 été.md", "over 11,22", "over 399,299",
        "dropped 399,299 C:\\drop\\notes.txt Z:\\tmp\\露米塔 été.md"}},
      {"one file, the source offering a copy only",
       {L"C:\\a"},
       DROPEFFECT_COPY,
       DROPEFFECT_COPY,
       {"entered 10,20 C:\\a", "over 11,22", "over 399,299", "dropped 399,299 C:\\a"}},
      // A drag that carries no file is neither taken nor reported.
      {"no files", {}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE, {}},
  };
  TestWindow window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded recorded = record(window.get());
    auto data = fake_webview2::make_file_data_object(c.paths);

    DWORD effect = c.offered;
    ASSERT_EQ(recorded.target->DragEnter(data.get(), MK_LBUTTON, window.screen(10, 20), &effect),
              S_OK);
    EXPECT_EQ(effect, c.effect);
    for (const POINTL point : {window.screen(11, 22), window.screen(399, 299)}) {
      effect = c.offered;
      ASSERT_EQ(recorded.target->DragOver(MK_LBUTTON, point, &effect), S_OK);
      EXPECT_EQ(effect, c.effect);
    }
    effect = c.offered;
    ASSERT_EQ(recorded.target->Drop(data.get(), 0, window.screen(399, 299), &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(describe(recorded.events), c.events);
  }
}

TEST(DropTarget, ADragThatLeavesReportsLeftOnlyAfterFilesEntered) {
  TestWindow window;
  auto files = fake_webview2::make_file_data_object({L"C:\\a.txt"});
  auto nothing = fake_webview2::make_file_data_object({});
  for (IDataObject* data : {files.get(), nothing.get()}) {
    Recorded recorded = record(window.get());
    DWORD effect = DROPEFFECT_COPY;
    recorded.target->DragEnter(data, MK_LBUTTON, window.screen(0, 0), &effect);
    recorded.target->DragLeave();
    // A second leave (OLE never sends one, but a stale one must not repeat the event).
    recorded.target->DragLeave();
    const std::vector<std::string> expected =
        data == files.get() ? std::vector<std::string>{"entered 0,0 C:\\a.txt", "left 0,0"}
                            : std::vector<std::string>{};
    EXPECT_EQ(describe(recorded.events), expected);
  }
}

TEST(DropTarget, AnswersForIDropTargetOnly) {
  TestWindow window;
  Recorded recorded = record(window.get());
  ComRef<IDropTarget> asked;
  EXPECT_EQ(recorded.target->QueryInterface(DropTargetInterface::kIid,
                                            reinterpret_cast<void**>(asked.put())),
            S_OK);
  EXPECT_EQ(asked.get(), static_cast<IDropTarget*>(recorded.target.get()));
  void* other = nullptr;
  EXPECT_EQ(recorded.target->QueryInterface(fake_webview2::DataObjectInterface::kIid, &other),
            E_NOINTERFACE);
}

TEST(Dpi, PhysicalPixelsBecomeLogicalAtTheMonitorsScale) {
  struct Case {
    int physical;
    UINT dpi;
    double logical;
  };
  for (const Case& c : {Case{150, 144, 100.0}, Case{125, 120, 100.0}, Case{-30, 192, -15.0},
                        Case{7, 96, 7.0}, Case{7, 0, 7.0}}) {
    EXPECT_DOUBLE_EQ(logical_from_dpi(c.physical, c.dpi), c.logical)
        << c.physical << " at " << c.dpi;
  }
}

}  // namespace
}  // namespace platform::win
