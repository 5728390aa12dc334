#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// Why a contact search failed.
class GooglePeopleError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code { requestFailed, accountNotFound, invalidResponse, missingScope, unauthorized };

  explicit GooglePeopleError(Code code);
  // `requestFailed` with the answer's HTTP status.
  static GooglePeopleError requestFailed(int statusCode);

  // The judgement of a People API answer: none for a 2xx status (its body is the reply), else the
  // error. A 403 names a missing scope or bad credentials when its body, read as UTF-8 and
  // lower-cased, says so; a body that is not UTF-8 says nothing.
  static std::optional<GooglePeopleError> forReply(int statusCode, std::string_view body);

  Code code() const noexcept { return code_; }
  // The HTTP status of `requestFailed`; 0 for every other case.
  int statusCode() const noexcept { return statusCode_; }
  std::string_view caseName() const noexcept override;

  bool operator==(const GooglePeopleError& other) const {
    return code_ == other.code_ && statusCode_ == other.statusCode_;
  }

 private:
  GooglePeopleError(Code code, int statusCode);

  Code code_;
  int statusCode_ = 0;
};

}  // namespace Vorna
