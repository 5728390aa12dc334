#include "platform/Cloud/CloudError.hpp"

namespace Platform::Cloud {

CloudError::CloudError(Code code, std::string description)
    : std::runtime_error(description), code_(code), description_(std::move(description)) {}

bool CloudError::isRetryable(Code code) noexcept {
  // The rule of the service's own clients for writes: a failure that may pass keeps the write;
  // only an answer about the write itself drops it.
  switch (code) {
    case Code::cancelled:
    case Code::unknown:
    case Code::unavailable:
    case Code::deadlineExceeded:
    case Code::internal:
    case Code::resourceExhausted:
    case Code::aborted:
    case Code::unauthenticated:
      return true;
    default:
      return false;
  }
}

}  // namespace Platform::Cloud
