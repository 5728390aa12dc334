#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Platform {

// What one sign-in asks for: the scopes (sent blank-separated, in this order) and the caller's
// further parameters ("access_type", "prompt" …), which follow the client's own.
struct AuthorizationRequest {
  std::vector<std::string> scopes;
  std::vector<std::pair<std::string, std::string>> additionalParameters;

  bool operator==(const AuthorizationRequest&) const = default;
};

}  // namespace Platform
