/*
 * Turns OLE drag-and-drop callbacks into the window's drag-and-drop events. dropped_paths reads
 * the CF_HDROP file list out of a data object, and Medium releases the storage that GetData
 * fetched. DropTarget reads the paths on enter and again on drop, and keeps in files_ whether the
 * drag carries any. It reports events through its sink only while that flag is set, with points
 * converted from screen coordinates to logical client coordinates. DropRegistration registers one
 * target on the window, and later on the window's same-thread descendants, and revokes it from
 * each of them when destroyed.
 */
#include "drop_target.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "dpi.h"
#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

// Owns the storage that IDataObject::GetData hands out.
class Medium {
 public:
  Medium() = default;
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;
  // Only storage that GetData actually filled is released; a failed get leaves nothing to free.
  ~Medium() {
    if (filled_) ReleaseStgMedium(&medium_);
  }
  bool get(IDataObject* data, FORMATETC format) {
    filled_ = SUCCEEDED(data->GetData(&format, &medium_));
    return filled_;
  }
  const STGMEDIUM& medium() const { return medium_; }

 private:
  STGMEDIUM medium_{};
  bool filled_ = false;
};

}  // namespace

std::vector<std::string> dropped_paths(IDataObject* data) {
  std::vector<std::string> paths;
  Medium files;
  if (!data ||
      !files.get(data, FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}) ||
      files.medium().tymed != TYMED_HGLOBAL) {
    return paths;
  }
  auto drop = static_cast<HDROP>(files.medium().hGlobal);
  // An index of 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The returned length excludes the terminator, so one more character is allocated. For a
    // 10-character path the buffer holds 11 and copied is 10, which resize uses to drop the
    // trailing terminator.
    std::wstring path(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    if (!path.empty()) paths.push_back(to_utf8(path));
  }
  return paths;
}

ComRef<DropTarget> DropTarget::make(HWND window, Sink sink) {
  return ComRef<DropTarget>::adopt(new DropTarget(window, std::move(sink)));
}

DropTarget::DropTarget(HWND window, Sink sink) : window_(window), sink_(std::move(sink)) {}

DragDropEvent DropTarget::at(DragDropEvent::Kind kind, POINTL point) const {
  POINT client{point.x, point.y};
  ScreenToClient(window_, &client);
  const UINT dpi = dpi_for_window(window_);
  return DragDropEvent{
      .kind = kind, .x = logical_from_dpi(client.x, dpi), .y = logical_from_dpi(client.y, dpi)};
}

DWORD DropTarget::accepted(DWORD offered) const {
  // && binds tighter than ?:, so copy is granted only when files are dragged and the source offers
  // copy. A source offering both copy and move still gets copy alone.
  return files_ && (offered & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD, POINTL point,
                                                DWORD* effect) {
  std::vector<std::string> paths = dropped_paths(data);
  files_ = !paths.empty();
  // The effect is answered even when no files come, and then it is DROPEFFECT_NONE.
  if (effect) *effect = accepted(*effect);
  if (!files_) return S_OK;
  DragDropEvent entered = at(DragDropEvent::Kind::kEntered, point);
  entered.paths = std::move(paths);
  sink_(std::move(entered));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (effect) *effect = accepted(*effect);
  if (files_) sink_(at(DragDropEvent::Kind::kOver, point));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() {
  if (std::exchange(files_, false)) sink_(DragDropEvent{.kind = DragDropEvent::Kind::kLeft});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  // The paths are read again from the dropped data rather than kept from DragEnter.
  std::vector<std::string> paths = dropped_paths(data);
  files_ = !paths.empty();
  if (effect) *effect = accepted(*effect);
  // files_ is reset here because no DragLeave follows a drop, so the next drag starts clear.
  if (!std::exchange(files_, false)) return S_OK;
  DragDropEvent dropped = at(DragDropEvent::Kind::kDropped, point);
  dropped.paths = std::move(paths);
  sink_(std::move(dropped));
  return S_OK;
}

HRESULT DropRegistration::make(HWND window, ComRef<DropTarget> target,
                               std::unique_ptr<DropRegistration>& out) {
  const HRESULT hr = RegisterDragDrop(window, target.get());
  if (FAILED(hr)) return hr;
  out.reset(new DropRegistration(window, std::move(target)));
  return S_OK;
}

DropRegistration::DropRegistration(HWND window, ComRef<DropTarget> target)
    : window_(window), target_(std::move(target)) {}

DropRegistration::~DropRegistration() {
  // Children are revoked only while they still exist, since a covered child may be gone by now.
  for (HWND child : covered_) {
    if (IsWindow(child)) RevokeDragDrop(child);
  }
  RevokeDragDrop(window_);
}

void DropRegistration::cover_descendants() {
  EnumChildWindows(window_, &DropRegistration::visit, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK DropRegistration::visit(HWND child, LPARAM data) {
  auto* self = reinterpret_cast<DropRegistration*>(data);
  // Windows of other threads are passed over; returning TRUE keeps the enumeration going.
  if (GetWindowThreadProcessId(child, nullptr) != GetCurrentThreadId()) return TRUE;
  // Windows already covered are skipped, so cover_descendants can run again to take children made
  // since.
  if (std::find(self->covered_.begin(), self->covered_.end(), child) != self->covered_.end()) {
    return TRUE;
  }
  // Any target registered before, such as the web view's, is revoked first, because registering on
  // a window that already has a target fails.
  RevokeDragDrop(child);
  if (SUCCEEDED(RegisterDragDrop(child, self->target_.get()))) self->covered_.push_back(child);
  return TRUE;
}

}  // namespace platform::win
