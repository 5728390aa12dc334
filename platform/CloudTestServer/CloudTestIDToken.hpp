#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace Platform {

// The claims of the fake's ID tokens: JSON Web Tokens signed HS256 with a key made per run.
struct CloudTestIDToken {
  std::string uid;    // "sub"
  std::string email;  // "email"
  Date issuedAt;      // "iat", whole seconds
  Date expiresAt;     // "exp", whole seconds
  std::int64_t serial = 0;  // "jti": the order in which the state handed it out

  bool operator==(const CloudTestIDToken&) const = default;

  std::string sign(std::string_view key) const;
  // The claims of a token signed with `key`; nothing for another key, a changed token or any
  // other text. The expiry is not checked here.
  static std::optional<CloudTestIDToken> verify(std::string_view token, std::string_view key);
};

}  // namespace Platform
