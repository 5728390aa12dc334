#pragma once

#include <stdexcept>
#include <string>

namespace Platform::Cloud {

// Every way a file storage call fails.
class StorageError : public std::runtime_error {
 public:
  enum class Kind {
    invalidPath,       // a segment is empty, "." or "..", or holds "/" or a control character
    notFound,          // 404
    unauthenticated,   // 401 (after one refreshed retry), or nobody signed in
    permissionDenied,  // 403
    tooLarge,          // 413
    unreachable,       // no answer: DNS, TLS, connection, time-out
    server,            // any other status, with the service's message
  };

  StorageError(Kind kind, std::string message, int status = 0);

  Kind kind() const { return kind_; }
  int status() const { return status_; }

 private:
  Kind kind_;
  int status_;
};

}  // namespace Platform::Cloud
