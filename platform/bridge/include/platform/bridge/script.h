// The bridge script that the backend installs in every document.
//
// In the page: `window.__LUMETA__.invoke(command, args)` returns a promise; `args` is an object
// (an absent one is sent as {}). Each document draws its own token (128 random bits, 32
// lower-case hex digits) when the script starts, and each call is posted as the JSON text
//   {"key":"<32 hex digits>","token":"<32 hex digits>","id":<call number>,"cmd":<full command
//   name>,"args":{...}}
// (command name and arguments as JSON.stringify writes them). The shell's answer script calls
// `window.__LUMETA__.answer(token, id, ok, value)`, which, in the document whose token it is,
// resolves (ok) or rejects the promise of that call with `value`, and elsewhere does nothing.
// Page code sees neither the key nor the token. A call whose message would be longer than
// `kMaxMessageBytes` (message.h) is rejected in the page with a RangeError and never posted.
#pragma once

#include <string>
#include <string_view>

#include "platform/bridge/invoke_key.h"

namespace platform {

// The page-side object of the bridge.
inline constexpr std::string_view kBridgeObject = "__LUMETA__";

// The script that the backend installs in every document (see above).
std::string bridge_script(const InvokeKey& key, std::string_view post_function_js);

}  // namespace platform
