/*
 * Holds a separate value for each thread, swapped in and put back by scopes.
 */
#include "platform/Shared/SharedChangeContext.hpp"

#include <utility>

namespace Platform {

namespace {
thread_local std::any currentContext;
}

const std::any& SharedChangeContext::current() { return currentContext; }

SharedChangeContext::Scope::Scope(std::any value) : previous_(std::exchange(currentContext, std::move(value))) {}

// Must run on the thread that made the scope, innermost scope first.
SharedChangeContext::Scope::~Scope() { currentContext = std::move(previous_); }

}  // namespace Platform
