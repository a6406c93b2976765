#pragma once

#include "platform/context/context.h"
#include "platform/local_origin/asset_table.h"

namespace lumeta {

// Builds the program's application context: every value is a constant of the program except the
// default window icon, read from the program's own icon resource. A failure is fatal.
platform::ApplicationContext build_application_context(const platform::AssetTable& assets);

// The window "main".
platform::WindowDefinition main_window_definition();

}  // namespace lumeta
