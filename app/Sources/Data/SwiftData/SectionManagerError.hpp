#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// The section store's own failure: an upserted section names a project that does not exist.
class SectionManagerError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code { invalidProjectID };

  explicit SectionManagerError(Code code);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
