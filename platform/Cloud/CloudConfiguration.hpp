#pragma once

#include <string>

namespace Platform::Cloud {

// Where the layer's clients send their requests and as which project. The program builds it from
// its settings and checks the addresses first; the clients send to these as they stand.
struct CloudConfiguration {
  std::string apiKey;
  std::string projectID;
  std::string storageBucket;
  // Without a closing "/"; request paths are appended to them.
  std::string authURL;      // identity: "/v1/accounts:…"
  std::string tokenURL;     // token refresh: "/v1/token"
  std::string databaseURL;  // the document database's gRPC target
  std::string storageURL;   // file storage: "/v0/b/{bucket}/o…"

  bool operator==(const CloudConfiguration&) const = default;
};

}  // namespace Platform::Cloud
