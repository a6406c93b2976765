// The modal dialog that tells the user that no WebView2 runtime is installed.
#pragma once

namespace platform::win {

// Shows the dialog and returns once it is dismissed; a failure of the dialog itself is ignored.
void show_missing_runtime_dialog();

}  // namespace platform::win
