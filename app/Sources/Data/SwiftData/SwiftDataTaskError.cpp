/*
 * Turns each task error code into two texts: a readable sentence, fixed at construction and
 * returned by what(), and the code's own identifier, returned by caseName().
 */
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"

namespace Vorna {

namespace {
const char* describe(SwiftDataTaskError::Code code) {
  switch (code) {
    case SwiftDataTaskError::Code::invalidTaskID:
      return "The task id is not valid.";
    case SwiftDataTaskError::Code::invalidTaskDo:
      return "The task is not valid.";
    case SwiftDataTaskError::Code::invalidProjectID:
      return "The task's project does not exist.";
    case SwiftDataTaskError::Code::invalidSectionID:
      return "The task's section does not exist.";
  }
  // Reached only by a value outside the four enumerators, such as one made by a cast; the switch
  // has no default case.
  return "Task error.";
}
}  // namespace

SwiftDataTaskError::SwiftDataTaskError(Code code) : std::runtime_error(describe(code)), code_(code) {}

std::string_view SwiftDataTaskError::caseName() const noexcept {
  switch (code_) {
    case Code::invalidTaskID:
      return "invalidTaskID";
    case Code::invalidTaskDo:
      return "invalidTaskDo";
    case Code::invalidProjectID:
      return "invalidProjectID";
    case Code::invalidSectionID:
      return "invalidSectionID";
  }
  return "unknown";
}

}  // namespace Vorna
