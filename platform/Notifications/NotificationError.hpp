#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// Why the notification centre refused or could not carry out a request.
class NotificationError : public std::runtime_error {
 public:
  enum class Code {
    invalidIdentifier,     // an empty identifier
    invalidTrigger,        // a time interval of zero or less, or a repeating one under 60 s
    serviceUnavailable,    // no desktop notification service answers
    deliveryFailed,        // the service refused the notification
  };

  NotificationError(Code code, const std::string& description)
      : std::runtime_error(description), code_(code) {}

  Code code() const noexcept { return code_; }
  std::string localizedDescription() const { return what(); }

  bool operator==(const NotificationError& other) const {
    return code_ == other.code_ && std::string(what()) == other.what();
  }

 private:
  Code code_;
};

}  // namespace Platform
