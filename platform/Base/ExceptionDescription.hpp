#pragma once

#include <exception>
#include <string>

namespace Platform {

// What a caught error says of itself: its `what()`, or "unknown error" for anything thrown that
// is not a std::exception.
std::string describeException(const std::exception_ptr& error);

}  // namespace Platform
