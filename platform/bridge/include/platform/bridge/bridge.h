// The command bridge: how pages call the shell's native commands, and how the shell answers.
//
// How a backend uses it:
//   1. At start-up the platform's builder draws the run's key once, `InvokeKey::generate()`, and
//      makes the bridge script with `bridge_script(key, post_function_js)`, where
//      `post_function_js` is a JavaScript expression that the script evaluates once, when it
//      starts and before any script of the page has run, to a function taking one string and
//      handing it to the shell. The script keeps that function in its closure, so that a page
//      that later replaces the objects it came from cannot see the key:
//        WebView2:  "window.chrome.webview.postMessage.bind(window.chrome.webview)"
//   2. The backend installs that script in the documents of its web views, the local origin's
//      pages and remote pages alike, before the page's own scripts. The script sets itself up
//      in top-level documents only: a child frame never gets the bridge or the key, also where
//      the engine runs the script in every frame.
//   3. One `CommandBridge` per shell, built from the key, the `CommandAuthority` of the
//      application context and the local origin ("scheme://host"). It must outlive no
//      authority: the shell's manager owns both.
//   4. For every message that reaches the handler (a string), the backend calls
//      `handle_message(text, {window label, web-view label, address of the calling page})` on the
//      main thread (any thread is safe) and, when it returns a script, evaluates that script in
//      the same web view's top frame. Nothing returned means the message was dropped. The
//      address is the page that posted the message, as it was when it posted it (never the
//      view's address by the time the message is handled).
//
// In the page: `window.__LUMETA__.invoke(command, args)` returns a promise; `args` is an object
// (an absent one is sent as {}). Each call is posted as the JSON text
//   {"key":"<32 hex digits>","id":<call number>,"cmd":<full command name>,"args":{...}}
// (command name and arguments as JSON.stringify writes them) and the shell's answer script calls
// `window.__LUMETA__.answer(id, ok, value)`, which resolves (ok) or rejects the promise of that
// call with `value`. A call whose message would be longer than `kMaxMessageBytes` is rejected
// in the page with a RangeError and never posted.
//
// Every message that carries the right key is answered exactly once; a message with a wrong or
// no key is dropped with one line on standard error; a message that cannot be read (not a JSON
// object, or longer than the limit) is dropped silently.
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

// The largest message that the bridge reads, in UTF-8 bytes: the bridge script posts no longer
// call, and longer messages are dropped unread.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;

// Who made a call: the labels of the calling window and web view and the calling page's
// address. The views must stay valid for the duration of the call.
struct CallerInfo {
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view page_url;
};

// A call that carried the right key.
struct InvokeRequest {
  std::uint64_t id = 0;  // at most 2^53 - 1, exact in a JavaScript number
  // The name as sent; a lone surrogate that the page sent escaped is kept in its three-byte
  // generalised UTF-8 form, so that the answer can name it exactly.
  std::string command;
};

// What a message turned out to be.
struct ReadMessage {
  enum class Kind {
    kUnreadable,  // longer than the limit, not JSON, not an object, or not a call's members
    kWrongKey,    // an object whose "key" is missing, not a string or not the run's key
    kCall,        // a call with the right key: `request`
  };
  Kind kind = Kind::kUnreadable;
  InvokeRequest request;
};

// Reads one message. The JSON is checked in one pass that builds nothing; then the key is
// compared before anything else is decoded; then the call's members must be exactly "key",
// "id" (an integer from 0 to 2^53 - 1), "cmd" (a string) and "args" (an object, of any content
// and depth). A message with the right key and other members is unreadable: the bridge script
// never sends one.
ReadMessage read_message(std::string_view message, const InvokeKey& key);

// Whether `page_url` lies on `local_origin` ("scheme://host"): same scheme and the same
// authority, without user information or another port (ASCII case ignored).
bool is_local_page(std::string_view page_url, std::string_view local_origin);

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

  // The decision for one call that carried the right key. Takes the lock only around the access
  // check.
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
// control characters and U+2028/U+2029 escaped; a lone surrogate in generalised UTF-8 is
// written as its escape (ED A0 80 as \ud800); other invalid UTF-8 becomes U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace platform
