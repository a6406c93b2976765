/*
 * Tests DropTarget, the OLE drop target made for a window. record() builds one whose callback
 * appends each DragDropEvent to a vector. The tests call its IDropTarget methods directly, with
 * screen points taken from a TestWindow. describe() turns the recorded events into strings of
 * kind, coordinates and UTF-8 paths for comparison. The cases check the effect answered for data
 * with and without files, that "left" follows only a reported entry, which interfaces
 * QueryInterface answers, and how logical_from_dpi scales.
 */
#include "drop_target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dpi.h"
#include "file_drag.h"

namespace platform::win {
namespace {

using Kind = DragDropEvent::Kind;

// A borderless window whose client area starts at a known screen point.
class TestWindow {
 public:
  // A 400 by 300 popup placed at 300,200 on screen; it is never shown. The tests convert every
  // point through screen(), so they do not depend on where the window actually lands.
  TestWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 300, 200, 400, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
  ~TestWindow() { DestroyWindow(window_); }
  // The raw handle, for DropTarget::make and for the drop calls.
  HWND get() const { return window_; }
  // The screen point of the client point (x, y).
  POINTL screen(int x, int y) const {
    // ClientToScreen fills the POINT in place; its fields are then copied into the POINTL form
    // that the drop methods take.
    POINT point{x, y};
    ClientToScreen(window_, &point);
    return POINTL{point.x, point.y};
  }

 private:
  HWND window_;
};

// Keeps the events and the target that reports into them together, so each test reads exactly what
// its own target reported.
struct Recorded {
  std::vector<DragDropEvent> events;
  ComRef<DropTarget> target;
};

// The callback appends each event to recorded.events through the captured pointer, in the order
// the target reports them.
Recorded record(HWND window) {
  Recorded recorded;
  auto* events = &recorded.events;
  recorded.target =
      DropTarget::make(window, [events](DragDropEvent event) { events->push_back(event); });
  return recorded;
}

// kinds is indexed by the Kind value, so its order must follow the enumerators: entered, over,
// dropped, left. The coordinates are cast to int, so any fraction is cut off; a client point of
// 10,20 prints as "10,20".
std::string describe(const DragDropEvent& event) {
  static const char* kinds[] = {"entered", "over", "dropped", "left"};
  std::string out = kinds[static_cast<int>(event.kind)];
  out += " " + std::to_string(static_cast<int>(event.x)) + "," +
         std::to_string(static_cast<int>(event.y));
  for (const std::string& path : event.paths) out += " " + path;
  return out;
}

// Describes each event in turn, keeping their order for the comparison.
std::vector<std::string> describe(const std::vector<DragDropEvent>& events) {
  std::vector<std::string> out;
  for (const DragDropEvent& event : events) out.push_back(describe(event));
  return out;
}

// Each case sends one enter, two overs and one drop, each offering the case's effects, and expects
// the same answered effect each time. Only entered and dropped carry the paths; over carries just
// its point.
TEST(DropTarget, FilesDraggedAndDroppedBecomeTheWindowsEventsAndACopy) {
  struct Case {
    const char* name;
    std::vector<std::wstring> paths;
    DWORD offered;
    DWORD effect;  // answered on enter, over and drop
    std::vector<std::string> events;
  };
  // The expected coordinates are the client points handed to screen(), not the screen points the
  // target receives.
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
    // A fresh target for each case, so events from an earlier case cannot carry over.
    Recorded recorded = record(window.get());
    auto data = fake_webview2::make_file_data_object(c.paths);

    // The target writes its answer into effect in place, so the offered effects are set again
    // before every call.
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
    // In the "no files" case the target must report nothing at all, not even the entry.
    EXPECT_EQ(describe(recorded.events), c.events);
  }
}

// What a browser offers for a dragged link: the address as text, and no files.
class AddressDataObject final : public ComObject<fake_webview2::DataObjectInterface> {
 public:
  // Data offered for a dragged web address: text only, with no files.
  explicit AddressDataObject(std::wstring address) : address_(std::move(address)) {}
  // Copies the address and its terminating NUL into new movable global memory. pUnkForRelease
  // stays null, so under the COM rules the receiver frees the memory.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // Example: the 26 characters of the address in the test plus the terminator take 27 × 2 = 54
    // bytes.
    const std::size_t bytes = (address_.size() + 1) * sizeof(wchar_t);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!medium->hGlobal) return E_OUTOFMEMORY;
    std::memcpy(GlobalLock(medium->hGlobal), address_.c_str(), bytes);
    GlobalUnlock(medium->hGlobal);
    return S_OK;
  }
  // Only Unicode text in global memory is offered. Every other format, including any file format,
  // gets DV_E_FORMATETC.
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  // Every other method of the interface answers E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::wstring address_;
};

// With no files in the data, every step must answer DROPEFFECT_NONE and no event may be recorded.
// That includes no "left", because no entry was reported.
TEST(DropTarget, ADraggedWebAddressIsNeitherTakenNorReported) {
  TestWindow window;
  Recorded recorded = record(window.get());
  auto address = ComRef<IDataObject>::adopt(new AddressDataObject(L"https://example.com/a.html"));
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  EXPECT_EQ(recorded.target->DragEnter(address.get(), MK_LBUTTON, window.screen(5, 5), &effect),
            S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  recorded.target->DragOver(MK_LBUTTON, window.screen(6, 6), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  recorded.target->Drop(address.get(), 0, window.screen(6, 6), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  recorded.target->DragLeave();
  EXPECT_EQ(describe(recorded.events), std::vector<std::string>{});
}

TEST(DropTarget, ADragThatLeavesReportsLeftOnlyAfterFilesEntered) {
  TestWindow window;
  auto files = fake_webview2::make_file_data_object({L"C:\\a.txt"});
  auto nothing = fake_webview2::make_file_data_object({});
  // The same steps run with file data and with empty file data. Only the first must report, and it
  // must report exactly one "left".
  for (IDataObject* data : {files.get(), nothing.get()}) {
    Recorded recorded = record(window.get());
    DWORD effect = DROPEFFECT_COPY;
    recorded.target->DragEnter(data, MK_LBUTTON, window.screen(0, 0), &effect);
    recorded.target->DragLeave();
    // A second leave (OLE never sends one, but a stale one must not repeat the event).
    recorded.target->DragLeave();
    // The "left" event carries 0,0, the last point the target was given.
    const std::vector<std::string> expected =
        data == files.get() ? std::vector<std::string>{"entered 0,0 C:\\a.txt", "left 0,0"}
                            : std::vector<std::string>{};
    EXPECT_EQ(describe(recorded.events), expected);
  }
}

// IDropTarget and IUnknown must both give back the target's own pointer. Any other interface must
// get E_NOINTERFACE.
TEST(DropTarget, AnswersForIUnknownAndIDropTargetOnly) {
  TestWindow window;
  Recorded recorded = record(window.get());
  // The ComRef holds the reference added by the query and gives it up at the end of the test.
  ComRef<IDropTarget> asked;
  EXPECT_EQ(recorded.target->QueryInterface(DropTargetInterface::kIid,
                                            reinterpret_cast<void**>(asked.put())),
            S_OK);
  EXPECT_EQ(asked.get(), static_cast<IDropTarget*>(recorded.target.get()));
  // IUnknown's IID, {00000000-0000-0000-C000-000000000046}: the same object answers.
  const GUID unknown_iid = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  ComRef<IUnknown> unknown;
  EXPECT_EQ(recorded.target->QueryInterface(unknown_iid, reinterpret_cast<void**>(unknown.put())),
            S_OK);
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(recorded.target.get()));
  void* other = nullptr;
  EXPECT_EQ(recorded.target->QueryInterface(fake_webview2::DataObjectInterface::kIid, &other),
            E_NOINTERFACE);
}

// The cases follow physical × 96 ÷ dpi: 150 at 144 gives 100, 125 at 120 gives 100, and -30 at 192
// gives -15. A dpi of 0 leaves the value as at 96, so 7 stays 7.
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
