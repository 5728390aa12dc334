#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace Platform {

// A programming fault noticed at run time (an unimplemented test dependency, say). Test programs
// install a reporter that fails the running test; without one the issue is written to standard
// error and the program stops, since carrying on would act on a service that does not exist.
using IssueReporter = std::function<void(std::string_view message, std::source_location where)>;

IssueReporter installIssueReporter(IssueReporter reporter);  // returns the previous one
void reportIssue(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace Platform
