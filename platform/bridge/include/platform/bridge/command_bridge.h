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
//      view's address by the time the message is handled). The view may show another document
//      by the time the answer is evaluated: the answer names the calling document's token, and
//      any other document drops it unseen.
//
// Every message that carries the right key is answered exactly once; a message with a wrong or
// no key is dropped with one line on standard error; a message that cannot be read (not a JSON
// object, or longer than the limit) is dropped silently.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bridge/decision.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"
#include "platform/permissions/acl.h"

namespace platform {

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

}  // namespace platform
