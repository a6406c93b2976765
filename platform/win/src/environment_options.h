// Our implementation of the options that the WebView2 environment is created with.
#pragma once

#include <string>
#include <string_view>

#include "com_object.h"
#include "webview2_abi.h"

namespace platform::win {

// Additional browser arguments as given; language and target version empty; single sign-on with
// the system's primary account off.
ComRef<ICoreWebView2EnvironmentOptions> make_environment_options(
    std::string_view browser_arguments);

}  // namespace platform::win
