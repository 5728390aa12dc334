/*
 * Turns clock offsets and captured exceptions into text for test messages, and tells a missing
 * dependency from other failures by rethrowing the exception and seeing which handler takes it.
 */
#include "platform/Feature/TestStoreSupport.hpp"

#include <fmt/format.h>

#include "platform/Dependencies/DependencyKey.hpp"

#include <chrono>

namespace Platform::detail {

std::string describeInstant(Duration sinceStart) {
  return fmt::format("+{:.3f} s", std::chrono::duration<double>(sinceStart).count());
}

std::string describeError(const std::exception_ptr& error) {
  try {
    // The pointer must hold an exception: rethrowing a null one is undefined.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

bool isUnimplementedDependency(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const UnimplementedDependency&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace Platform::detail
