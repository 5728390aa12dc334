#pragma once

#include <stdexcept>
#include <string>

namespace Platform::GoogleApi {

// A reply the Calendar API sent that is not the one asked for. `status`: a non-2xx status, with
// code() that status, reason() the first "errors[].reason" (else that of the error's details) and
// the description Google's "error.message" exactly as sent ("Not Found", "Resource has been
// deleted"), or "HTTP <status>" when the body says nothing. `unexpectedReply`: a 2xx reply that is
// not JSON, not an object or of another kind; code() is its status. Transport failures are not
// ApiErrors: they stay HttpError. The meaning of a code (410 for an expired sync token) is the
// caller's.
class ApiError : public std::runtime_error {
 public:
  enum class Kind { status, unexpectedReply };

  ApiError(Kind kind, int code, std::string reason, std::string description);
  // The error a non-2xx reply's body describes.
  static ApiError fromReply(int status, const std::string& body);

  Kind kind() const { return kind_; }
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }

 private:
  Kind kind_;
  int code_;
  std::string reason_;
};

}  // namespace Platform::GoogleApi
