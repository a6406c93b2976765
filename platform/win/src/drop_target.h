// The shell's own OLE drop target. Files dragged onto a window, over its client area or over the
// web view's windows inside it, become the window's drag-and-drop events; the page never takes
// them.
#pragma once

#include <windows.h>

#include <oleidl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com_object.h"
#include "platform/core/app.h"

namespace platform::win {

// IDropTarget, with the identifier that ComObject answers for.
struct DropTargetInterface : IDropTarget {
  static constexpr GUID kIid = {
      0x00000122, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};

// The paths (UTF-8) of the files that `data` carries as CF_HDROP; empty when it carries none.
std::vector<std::string> dropped_paths(IDataObject* data);

class DropTarget final : public ComObject<DropTargetInterface> {
 public:
  using Sink = std::function<void(DragDropEvent)>;
  // Positions are measured in the client area of `window`, in logical pixels.
  static ComRef<DropTarget> make(HWND window, Sink sink);

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  DropTarget(HWND window, Sink sink);
  // The event of `kind` at the screen point `point`.
  DragDropEvent at(DragDropEvent::Kind kind, POINTL point) const;
  // A copy is what the shell takes, when the source offers it and files are dragged.
  DWORD accepted(DWORD offered) const;

  HWND window_;
  Sink sink_;
  bool files_ = false;  // the drag under way carries files
};

// One drop target registered on a window and on its descendant windows of this thread; revoked
// from each when released.
class DropRegistration {
 public:
  // Returns the system's error when the window itself refuses the registration.
  static HRESULT make(HWND window, ComRef<DropTarget> target,
                      std::unique_ptr<DropRegistration>& out);
  DropRegistration(const DropRegistration&) = delete;
  DropRegistration& operator=(const DropRegistration&) = delete;
  ~DropRegistration();

  // Takes the drops of every descendant window that this thread owns, in place of any target
  // registered there before (the web view's own).
  void cover_descendants();

 private:
  DropRegistration(HWND window, ComRef<DropTarget> target);
  static BOOL CALLBACK visit(HWND child, LPARAM self);

  HWND window_;
  ComRef<DropTarget> target_;
  std::vector<HWND> covered_;
};

}  // namespace platform::win
