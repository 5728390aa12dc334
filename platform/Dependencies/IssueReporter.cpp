/*
 * Sends issues to one process-wide reporter, guarded by a mutex. When none is installed, an issue
 * is logged, printed to standard error and ends the process.
 */
#include "platform/Dependencies/IssueReporter.hpp"

#include "platform/Log/Logger.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

struct Reporter {
  std::mutex mutex;
  IssueReporter reporter;
};

Reporter& current() {
  static Reporter instance;
  return instance;
}

}  // namespace

IssueReporter installIssueReporter(IssueReporter reporter) {
  auto& r = current();
  std::lock_guard lock(r.mutex);
  return std::exchange(r.reporter, std::move(reporter));
}

void reportIssue(std::string_view message, std::source_location where) {
  IssueReporter reporter;
  {
    auto& r = current();
    std::lock_guard lock(r.mutex);
    // Copied so that the call happens outside the lock; a reporter that itself reports or installs
    // another would otherwise deadlock on this non-recursive mutex.
    reporter = r.reporter;
  }
  if (reporter) {
    reporter(message, where);
    return;
  }
  static const Logger logger("Dependencies");
  logger.fault("{}:{}: {}", pub(std::string_view(where.file_name())), pub(where.line()), pub(message));
  fmt::print(stderr, "{}:{}: {}\n", where.file_name(), where.line(), message);
  std::abort();
}

}  // namespace Platform
