// The shell's own handling of files dragged onto a web view: a drag from outside the web view
// never reaches the engine (which would load a dropped file in place of the page); it becomes
// the window's drag events instead. Drags that start inside the page stay the page's.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/app.h"

namespace platform::detail {

// The local files' paths (UTF-8) named by a text/uri-list. Other addresses, files on other hosts
// and names that are not valid UTF-8 are left out.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

// Takes over drags from outside `view` for as long as the widget lives; each is reported to
// `report` as entered (with the paths and position), over (position), then dropped (paths and
// position) or left. Positions are in the widget's logical pixels.
void take_file_drops(GtkWidget* view, std::function<void(DragDropEvent)> report);

}  // namespace platform::detail
