// The program's default window icon, read once while the application context is built.
#pragma once

#include <optional>

#include "platform/context/icon.h"

namespace lumeta {

// The program's icon group at the system's large-icon size as an RGBA image, or absent when it
// cannot be read. Nothing is reported about an absent icon.
std::optional<platform::DefaultWindowIcon> load_default_window_icon();

}  // namespace lumeta
