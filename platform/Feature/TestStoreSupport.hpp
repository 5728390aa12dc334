#pragma once

// The parts of the test store that need no GoogleTest.

#include <exception>
#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::detail {

// "+1.000 s" for an instant on a test clock.
std::string describeInstant(Duration sinceStart);
std::string describeError(const std::exception_ptr& error);
bool isUnimplementedDependency(const std::exception_ptr& error);

}  // namespace Platform::detail
