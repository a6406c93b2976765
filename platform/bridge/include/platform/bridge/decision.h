// What becomes of a call: which route it takes, or why it is refused.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The shell's internal command that fetches queued data of a response channel; exempt from the
// permission check.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";

// The prefix of a built-in module's command: "plugin:<module>|<command>".
inline constexpr std::string_view kModuleCommandPrefix = "plugin:";

// Who made a call: the labels of the calling window and web view and the calling page's
// address. The views must stay valid for the duration of the call.
struct CallerInfo {
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view page_url;
};

// What becomes of one call.
struct CallDecision {
  enum class Route {
    kRefuse,              // refused by the permission check: `error`
    kApplicationCommand,  // handed to the program's command handler
    kModuleCommand,       // access granted: handed to the built-in module
    kChannelFetch,        // the internal channel-data fetch, without the check
  };
  Route route = Route::kRefuse;
  std::string error;
};

}  // namespace platform
