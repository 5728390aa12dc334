/*
 * Turns a refusal code into its message and its case name through two switches, so a new code
 * needs an entry in both of them.
 */
#include "app/Sources/Navigation/QuickAddError.hpp"

namespace Vorna {

namespace {
const char* describe(QuickAddError::Code code) {
  switch (code) {
    case QuickAddError::Code::projectNotFound:
      return "Project not found.";
  }
  return "Quick add error.";
}
}  // namespace

QuickAddError::QuickAddError(Code code) : std::runtime_error(describe(code)), code_(code) {}

std::string_view QuickAddError::caseName() const noexcept {
  switch (code_) {
    case Code::projectNotFound:
      return "projectNotFound";
  }
  return "unknown";
}

}  // namespace Vorna
