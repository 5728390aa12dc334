#pragma once

#include <string>

namespace Platform {

// Where the client signs in and as whom. It comes from the program's settings at each use and is
// never stored with a state.
struct OAuthClientConfiguration {
  std::string authorizationEndpoint;
  std::string tokenEndpoint;
  std::string clientID;
  // A desktop client's secret (not confidential there); empty sends none.
  std::string clientSecret;

  bool operator==(const OAuthClientConfiguration&) const = default;
};

}  // namespace Platform
