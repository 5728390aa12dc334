#include "platform/Dependencies/IssueReporter.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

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
    reporter = r.reporter;
  }
  if (reporter) {
    reporter(message, where);
    return;
  }
  fmt::print(stderr, "{}:{}: {}\n", where.file_name(), where.line(), message);
  std::abort();
}

}  // namespace Platform
