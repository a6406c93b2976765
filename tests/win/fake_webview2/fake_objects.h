// The stand-in runtime's objects: an environment that makes controllers, each with one web view.
#pragma once

#include "com_object.h"
#include "runtime_abi.h"

namespace fake_webview2 {

platform::win::ComRef<ICoreWebView2Environment> make_environment();

}  // namespace fake_webview2
