/*
 * Builds a data object that offers a list of file paths only as a CF_HDROP block in global memory.
 * It also drives an OLE drag of that object from a drop source that drops after a fixed number of
 * checks. GetData builds a fresh block on each call and leaves pUnkForRelease null, so the
 * receiver frees each medium it gets. drag_files_to moves the cursor first, so the drop lands on
 * whatever window lies under that point, and it blocks in DoDragDrop until the drop or a cancel.
 */
#include "file_drag.h"

#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <utility>

namespace fake_webview2 {
namespace {

using platform::win::ComObject;
using platform::win::ComRef;

// CF_HDROP's block: a DROPFILES header, then the paths, each ended by a null, and one more null
// (two nulls for an empty list).
HGLOBAL file_list(const std::vector<std::wstring>& paths) {
  // Worked size: paths "a" and "bc" give 1 + 2 + 3 = 6 characters after the header, the last one
  // being the list's final null; GMEM_ZEROINIT supplies every null that the copy does not write.
  size_t chars = paths.empty() ? 2 : 1;
  for (const std::wstring& path : paths) chars += path.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
  if (!block) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  // pFiles is the offset from the block's start to the first path, which sits right after the
  // header; fWide marks the paths as wide characters.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& path : paths) {
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    out += path.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

bool offers_files(const FORMATETC* format) {
  return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
         format->dwAspect == DVASPECT_CONTENT;
}

class FileDataObject final : public ComObject<DataObjectInterface> {
 public:
  explicit FileDataObject(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!offers_files(format)) return DV_E_FORMATETC;
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = file_list(paths_);
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return offers_files(format) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // An lindex of -1 asks for the whole content; offers_files never checks lindex, so any value
    // is accepted.
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::vector<std::wstring> paths_;
};

struct DropSourceInterface : IDropSource {
  static constexpr GUID kIid = {
      0x00000121, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};

// Hovers for a few of OLE's checks, then drops; the escape key cancels.
class HoverThenDrop final : public ComObject<DropSourceInterface> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    // Returns S_OK on the first four checks and drops on the fifth; each drag_files_to call makes
    // a new source, so every drag gets all four hover steps.
    return ++checks_ > 4 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int checks_ = 0;
};

}  // namespace

ComRef<IDataObject> make_file_data_object(std::vector<std::wstring> paths) {
  return ComRef<IDataObject>::adopt(new FileDataObject(std::move(paths)));
}

HRESULT drag_files_to(POINT point, IDataObject* data, DWORD* effect) {
  SetCursorPos(point.x, point.y);
  auto source = ComRef<IDropSource>::adopt(new HoverThenDrop);
  return DoDragDrop(data, source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
}

}  // namespace fake_webview2
