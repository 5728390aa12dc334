#pragma once

#include <string>

namespace Platform {

// A mail the fake identity service would have sent (a password reset), kept in its outbox.
struct CloudTestMail {
  std::string requestType;  // "PASSWORD_RESET"
  std::string email;
  std::string code;         // the out-of-band code the mail's link carries

  bool operator==(const CloudTestMail&) const = default;
};

}  // namespace Platform
