/*
 * Declares an exception that carries one of four codes, so a handler can branch on code() while
 * general error handling reads what() or caseName().
 */
#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// The task store's own failures.
class SwiftDataTaskError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code { invalidTaskID, invalidTaskDo, invalidProjectID, invalidSectionID };

  explicit SwiftDataTaskError(Code code);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
