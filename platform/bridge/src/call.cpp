// Deciding page calls: the key, the name rules, the permission check.

#include "platform/bridge/answer.h"
#include "platform/bridge/command_bridge.h"
#include "platform/bridge/decision.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"

namespace platform {
namespace {

constexpr std::string_view kWrongKeyLine =
    "command bridge: dropped a call that carried a wrong invoke key";

CallDecision refuse(std::string error) {
  return CallDecision{CallDecision::Route::kRefuse, std::move(error)};
}

CallDecision route(CallDecision::Route to) {
  return CallDecision{to, {}};
}

}  // namespace

// Holds only a reference to `authority`, which must outlive the bridge.
CommandBridge::CommandBridge(InvokeKey key, const CommandAuthority& authority,
                             std::string local_origin)
    : key_(std::move(key)), authority_(authority), local_origin_(std::move(local_origin)) {}

// The order of the checks decides the route. A non-module command from a local page goes to the
// program without the grant whenever the authority has no application manifest. Next, the channel
// fetch is exempt from the grant. Anything else needs one. For example, "greet" from the local
// origin without a manifest is routed even when it is not granted, but from a remote page it is
// refused unless granted.
CallDecision CommandBridge::decide(const InvokeRequest& request, const CallerInfo& caller) {
  const std::string_view command = request.command;
  // substr clamps to the name's length, so a name shorter than the prefix, such as "plug", is
  // simply not a module command.
  const bool module_command =
      command.substr(0, kModuleCommandPrefix.size()) == kModuleCommandPrefix;
  CallOrigin origin;
  if (!is_local_page(caller.page_url, local_origin_)) {
    origin.kind = CallOrigin::Kind::kRemote;
    origin.url = std::string(caller.page_url);
  }

  bool granted;
  bool app_manifest;
  {
    // The grant and the manifest flag are read under one hold of the lock, so both come from the
    // same state of the authority.
    std::lock_guard<std::mutex> hold(lock_);
    granted = authority_.resolve_access(command, caller.window_label, caller.webview_label, origin)
                  .has_value();
    app_manifest = authority_.has_app_manifest();
  }

  if (!module_command && origin.kind == CallOrigin::Kind::kLocal && !app_manifest) {
    return route(CallDecision::Route::kApplicationCommand);
  }
  if (command == kChannelFetchCommand) return route(CallDecision::Route::kChannelFetch);
  if (!granted) return refuse(not_allowed_error(command));
  return route(module_command ? CallDecision::Route::kModuleCommand
                              : CallDecision::Route::kApplicationCommand);
}

// A message that reads as a call gets exactly one answer, and in this shell that answer is always
// a rejection (ok false) carrying the error as a JSON string. An unreadable message yields an
// empty outcome, and a wrong key yields only the log line.
BridgeOutcome CommandBridge::process_message(std::string_view message, const CallerInfo& caller) {
  ReadMessage read = read_message(message, key_);
  switch (read.kind) {
    case ReadMessage::Kind::kUnreadable:
      return {};
    case ReadMessage::Kind::kWrongKey:
      return BridgeOutcome{std::nullopt, std::string(kWrongKeyLine)};
    case ReadMessage::Kind::kCall:
      break;
  }
  const InvokeRequest& request = read.request;
  CallDecision decision = decide(request, caller);
  std::string error;
  switch (decision.route) {
    case CallDecision::Route::kRefuse:
      error = std::move(decision.error);
      break;
    case CallDecision::Route::kApplicationCommand:
    case CallDecision::Route::kModuleCommand:
      // No command handler is registered: neither the program nor the built-in modules take
      // commands in this shell.
      error = not_found_error(request.command);
      break;
    case CallDecision::Route::kChannelFetch:
      error = kNoChannelDataError;
      break;
  }
  return BridgeOutcome{answer_script(request.token, request.id, false, json_quote(error)),
                       std::nullopt};
}

}  // namespace platform
