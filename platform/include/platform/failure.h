// Fatal failures and the failure report.
//
// A fatal failure writes its report on standard error at once (an empty line; a header naming
// the thread, its numeric id and the source location; the message; on the first report of the
// process only, a note on backtraces), then unwinds as a FatalFailure. The process entry catches
// it and exits with status 101.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace platform {

// The exit status of every fatal failure.
inline constexpr int kFatalExitStatus = 101;

// Thrown by fatal(); carries the message that the report already showed.
class FatalFailure {
 public:
  explicit FatalFailure(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Writes the failure report for `message` at `where` and throws FatalFailure.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Writes the failure report only (used where the failure is carried on by other means).
void write_failure_report(std::string_view message, const std::source_location& where);

// Writes one line on standard error, unbuffered.
void write_stderr_line(std::string_view line);

}  // namespace platform
