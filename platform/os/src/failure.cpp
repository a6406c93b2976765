/*
 * Writes failure reports on standard error and raises fatal failures. fatal writes the report,
 * then throws FatalFailure. write_failure_report builds the whole report in one string, so that it
 * goes out in one write_stderr call. The flag g_reported is shared by the whole process.
 */
#include "platform/os/failure.h"

#include <atomic>
#include <string>

#include "platform/os/thread_handle.h"
#include "stderr_writer.h"

namespace platform {
namespace {

std::atomic<bool> g_reported{false};

}  // namespace

void write_stderr_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  detail::write_stderr(text.data(), text.size());
}

void write_failure_report(std::string_view message, SourceLocation where) {
  const ThreadHandle& thread = current_thread();
  std::string report = "\nthread '";
  // A thread without a name is shown as "<unnamed>".
  report += thread.name.empty() ? std::string("<unnamed>") : thread.name;
  report += "' (" + std::to_string(thread.id) + ") failed at ";
  report += where.file;
  report += ':' + std::to_string(where.line) + ':' + std::to_string(where.column) + ":\n";
  report += message;
  report += '\n';
  // exchange tests and sets the flag in one atomic step, so when two threads fail at once only one
  // report gets the note.
  if (!g_reported.exchange(true)) {
    report +=
        "note: run the program under a debugger with a breakpoint on __cxa_throw to see a "
        "backtrace\n";
  }
  detail::write_stderr(report.data(), report.size());
}

void fatal(std::string_view message, SourceLocation where) {
  write_failure_report(message, where);
  throw FatalFailure(std::string(message));
}

}  // namespace platform
