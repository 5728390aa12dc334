/*
 * Words one message for both the report and the exception, by whether an operation is named.
 */
#include "platform/Dependencies/DependencyKey.hpp"

#include "platform/Base/Format.hpp"

namespace Platform {

void detail::failUnimplemented(std::string_view key, std::string_view what) {
  const std::string message =
      what.empty() ? fmt::format("Unimplemented: override DependencyValues.{} in tests.", key)
                   : fmt::format("Unimplemented: {} of DependencyValues.{}; override it in tests.", what, key);
  // With no reporter installed this aborts, so the throw is never reached.
  reportIssue(message);
  throw UnimplementedDependency(message);
}

}  // namespace Platform
