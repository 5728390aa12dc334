/*
 * Builds the exception with one fixed message whatever the code, and turns the stored code into
 * its name on request.
 */
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"

namespace Vorna {

SectionManagerError::SectionManagerError(Code code)
    : std::runtime_error("The section's project does not exist."), code_(code) {}

std::string_view SectionManagerError::caseName() const noexcept {
  switch (code_) {
    case Code::invalidProjectID:
      return "invalidProjectID";
  }
  return "unknown";
}

}  // namespace Vorna
