#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// Why a link's quick add was refused before it reached the store.
class QuickAddError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code { projectNotFound };

  explicit QuickAddError(Code code);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
