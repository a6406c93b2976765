// A drag of files as another program starts one: a data object that carries its paths as
// CF_HDROP, and a drag of it through OLE onto whatever window is under a given screen point.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <oleidl.h>

#include <string>
#include <vector>

#include "com_object.h"

namespace fake_webview2 {

struct DropTargetInterface : IDropTarget {
  static constexpr GUID kIid = {
      0x00000122, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};

struct DataObjectInterface : IDataObject {
  static constexpr GUID kIid = {
      0x0000010e, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};

// A data object that offers `paths` as CF_HDROP (and nothing else).
platform::win::ComRef<IDataObject> make_file_data_object(std::vector<std::wstring> paths);

// Moves the cursor to `point` (screen pixels) and drags `data` there with OLE: the drop source
// lets the drag hover a few steps, then drops. Returns the effect that the target reported.
HRESULT drag_files_to(POINT point, IDataObject* data, DWORD* effect);

}  // namespace fake_webview2
