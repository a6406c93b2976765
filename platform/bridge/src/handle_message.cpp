/*
 * Writes the outcome's log line, if any, to standard error and returns its answer script, which is
 * empty when the message was dropped.
 */
#include "platform/bridge/answer.h"
#include "platform/bridge/command_bridge.h"
#include "platform/bridge/decision.h"
#include "platform/os/failure.h"

namespace platform {

std::optional<std::string> CommandBridge::handle_message(std::string_view message,
                                                         const CallerInfo& caller) {
  BridgeOutcome outcome = process_message(message, caller);
  if (outcome.log_line) write_stderr_line(*outcome.log_line);
  return std::move(outcome.answer_script);
}

}  // namespace platform
