#pragma once

#include <memory>
#include <string>

namespace Platform {

class HttpClient;

// A browser for runs against the local fake service and for tests: it fetches the sign-in page
// itself and follows the fake's redirect to the sign-in's listener, so a sign-in runs headless.
// It takes only loopback addresses (127.0.0.1, localhost, [::1]); any other gives false.
class SelfFetchingOpener {
 public:
  SelfFetchingOpener();
  // Starts the fetch and returns at once.
  bool operator()(const std::string& url) const;

 private:
  std::shared_ptr<HttpClient> http_;
};

}  // namespace Platform
