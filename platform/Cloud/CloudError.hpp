#pragma once

#include <stdexcept>
#include <string>

namespace Platform::Cloud {

// A failure of the document database: the gRPC status code (the service's own numbering) and a
// description. Encoding errors of a write use `invalidArgument`.
class CloudError : public std::runtime_error {
 public:
  enum class Code {
    ok = 0,
    cancelled = 1,
    unknown = 2,
    invalidArgument = 3,
    deadlineExceeded = 4,
    notFound = 5,
    alreadyExists = 6,
    permissionDenied = 7,
    resourceExhausted = 8,
    failedPrecondition = 9,
    aborted = 10,
    outOfRange = 11,
    unimplemented = 12,
    internal = 13,
    unavailable = 14,
    dataLoss = 15,
    unauthenticated = 16,
  };

  CloudError(Code code, std::string description);

  Code code() const noexcept { return code_; }
  const std::string& description() const noexcept { return description_; }

  // The codes after which a batch is sent again later, unchanged: CANCELLED, UNKNOWN,
  // DEADLINE_EXCEEDED, RESOURCE_EXHAUSTED, ABORTED, INTERNAL, UNAVAILABLE and UNAUTHENTICATED
  // (after a token refresh); every other code refuses the write.
  static bool isRetryable(Code code) noexcept;

 private:
  Code code_;
  std::string description_;
};

}  // namespace Platform::Cloud
