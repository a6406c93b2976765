// Fatal failures and the failure report.
//
// A fatal failure writes its report on standard error at once (an empty line; a header naming
// the thread, its numeric id and the source location; the message; on the first report of the
// process only, a note on backtraces), then unwinds as a FatalFailure. The process entry catches
// it and exits with status 101.
#pragma once

#include <cstdint>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif
#include <string>
#include <string_view>

namespace platform {

// Where a failure happened. clang over an older standard library (the fuzz build) lacks
// std::source_location and takes the same facts from its builtins.
struct SourceLocation {
  const char* file = "";
  std::uint_least32_t line = 0;
  std::uint_least32_t column = 0;

#if defined(__cpp_lib_source_location)
  static constexpr SourceLocation current(
      std::source_location where = std::source_location::current()) {
    return SourceLocation{where.file_name(), where.line(), where.column()};
  }
#else
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) {
    return SourceLocation{file, line, column};
  }
#endif
};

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
[[noreturn]] void fatal(std::string_view message, SourceLocation where = SourceLocation::current());

// Writes the failure report only (used where the failure is carried on by other means).
void write_failure_report(std::string_view message,
                          SourceLocation where = SourceLocation::current());

// Writes one line on standard error, unbuffered.
void write_stderr_line(std::string_view line);

}  // namespace platform
