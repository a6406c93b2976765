// The command bridge: how pages call the shell's native commands, and how the shell answers.
//
// How a backend uses it:
//   1. At start-up the platform's builder draws the run's key once, `InvokeKey::generate()`, and
//      makes the bridge script with `bridge_script(key, post_function_js)`, where
//      `post_function_js` is a JavaScript expression that evaluates, when the script starts, to a
//      function taking one string and handing it to the shell. Prefer a function bound at that
//      moment, so that a page cannot swap it out later:
//        WebKitGTK: "window.webkit.messageHandlers.<name>.postMessage.bind("
//                   "window.webkit.messageHandlers.<name>)"
//        WebView2:  "window.chrome.webview.postMessage.bind(window.chrome.webview)"
//   2. The backend installs that script in every document of its web views (top frame, before
//      the page's own scripts), the local origin's pages and remote pages alike.
//   3. One `CommandBridge` per shell, built from the key, the `CommandAuthority` of the
//      application context and the local origin ("scheme://host"). It must outlive no
//      authority: the shell's manager owns both.
//   4. For every message that reaches the handler (a string), the backend calls
//      `handle_message(text, {window label, web-view label, address of the calling page})` on the
//      main thread (any thread is safe) and, when it returns a script, evaluates that script in
//      the same web view's top frame. Nothing returned means the message was dropped.
//
// In the page: `window.__LUMETA__.invoke(command, args)` returns a promise; `args` is an object
// (an absent one is sent as {}). Each call is posted as the JSON text
//   {"key":"<32 hex digits>","id":<call number>,"cmd":"<full command name>","args":{...}}
// and the shell's answer script calls `window.__LUMETA__.answer(id, ok, value)`, which resolves
// (ok) or rejects the promise of that call with `value`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/permissions/acl.h"

namespace platform {

// The shell's key for one run: 128 bits from the operating system's random source. A call that
// carries another key is dropped.
class InvokeKey {
 public:
  static constexpr std::size_t kBytes = 16;

  // Draws a fresh key (Linux getrandom, Windows BCryptGenRandom). A random source that fails is
  // a fatal failure.
  static InvokeKey generate();
  // A key with the given bytes (tests and fuzzing).
  static InvokeKey from_bytes(const std::array<std::uint8_t, kBytes>& bytes);

  // The key as the script sends it: 32 lower-case hexadecimal digits.
  const std::string& text() const { return text_; }
  // Whether `sent` is this key's text; takes the same time wherever the texts differ.
  bool matches(std::string_view sent) const;

 private:
  explicit InvokeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The page-side object of the bridge.
inline constexpr std::string_view kBridgeObject = "__LUMETA__";

// The script that the backend installs in every document (see above).
std::string bridge_script(const InvokeKey& key, std::string_view post_function_js);

// The shell's internal command that fetches queued data of a response channel; exempt from the
// permission check.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";

// The prefix of a built-in module's command: "plugin:<module>|<command>".
inline constexpr std::string_view kModuleCommandPrefix = "plugin:";

// The largest message that the bridge reads; longer ones are dropped unread.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;

// Who made a call: the labels of the calling window and web view and the calling page's
// address. The views must stay valid for the duration of the call.
struct CallerInfo {
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view page_url;
};

// A well-formed call message.
struct InvokeRequest {
  std::string key;
  std::uint64_t id = 0;  // at most 2^53 - 1, exact in a JavaScript number
  std::string command;
};

// Parses a call message. Nothing when it is not well formed: not JSON, oversized, nested deeper
// than the parser allows, a missing or unknown member, or a member of the wrong type ("key" and
// "cmd" strings, "id" an integer from 0 to 2^53 - 1, "args" an object).
std::optional<InvokeRequest> parse_invoke_message(std::string_view message);

// Whether `page_url` lies on `local_origin` ("scheme://host"): same scheme and the same
// authority, without user information or another port (ASCII case ignored).
bool is_local_page(std::string_view page_url, std::string_view local_origin);

// What becomes of one call.
struct CallDecision {
  enum class Route {
    kDrop,                // wrong key: no answer; `log_line` is the one line for standard error
    kRefuse,              // refused by the permission check: `error`
    kApplicationCommand,  // handed to the program's command handler
    kModuleCommand,       // access granted: handed to the built-in module
    kChannelFetch,        // the internal channel-data fetch, without the check
  };
  Route route = Route::kDrop;
  std::string error;
  std::string log_line;
};

// The result of one message: the script that answers the call in the calling page, and the line
// that the shell writes on standard error; either may be absent.
struct BridgeOutcome {
  std::optional<std::string> answer_script;
  std::optional<std::string> log_line;
};

// Decides and answers page calls. Holds the shell's lock that guards the CommandAuthority.
class CommandBridge {
 public:
  CommandBridge(InvokeKey key, const CommandAuthority& authority, std::string local_origin);
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // Handles one message: writes the outcome's line (if any) on standard error and returns the
  // answer script to evaluate in the calling page, or nothing when the message is dropped.
  std::optional<std::string> handle_message(std::string_view message, const CallerInfo& caller);

  // The same without writing anything.
  BridgeOutcome process_message(std::string_view message, const CallerInfo& caller);

  // The decision for one well-formed call. Takes the lock only around the access check.
  CallDecision decide(const InvokeRequest& request, const CallerInfo& caller);

 private:
  InvokeKey key_;
  const CommandAuthority& authority_;
  std::string local_origin_;
  std::mutex lock_;
};

// The error texts of refused calls; {} is the command's name as sent.
std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);
// The channel module's answer to a fetch: it holds no queued data.
inline constexpr std::string_view kNoChannelDataError = "No queued data for this channel";

// The script that settles call `id` in the page: resolved with the JSON value `json_value` when
// `ok`, else rejected with it.
std::string answer_script(std::uint64_t id, bool ok, std::string_view json_value);

// `text` as a JSON string literal that is also safe inside a script: quotes, backslashes,
// control characters and U+2028/U+2029 escaped; invalid UTF-8 becomes U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace platform
