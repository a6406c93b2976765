// The asset record of the program's embedded pages; its definition is generated at build time
// (shell/tools) from the start page.
#pragma once

#include "platform/local_origin/asset_table.h"

namespace lumeta {

// Refers to constant data only: copying or dropping it releases nothing.
platform::AssetTable asset_record();

}  // namespace lumeta
