#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/OAuth/OAuthTokenResponse.hpp"

namespace Platform {

class HttpClient;

// One form POST to the token endpoint, read by OAuthTokenReply at the moment `now` gives once the
// reply is in. A transport failure throws OAuthError{network} holding the HttpError (a cancelled
// task ends with its cancellation). `http` must outlive the request.
struct OAuthTokenEndpoint {
  using Fields = std::vector<std::pair<std::string, std::string>>;

  [[nodiscard]] static Async<OAuthTokenResponse> post(HttpClient* http, std::string url, Fields fields,
                                                      std::function<Date()> now);
};

}  // namespace Platform
