#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// Every way an exchange can fail, as one error type so that each caller maps the kinds to its own
// errors. The message names the method and the URL with secrets redacted; it never holds a header.
// The log line of a failure names only the method, the scheme and the host.
class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    invalidRequest,    // not an absolute http or https URL, or a malformed method or header
    couldNotConnect,   // name resolution or the connection failed
    timedOut,          // the idle, connect or total time-out passed
    tls,               // the TLS handshake failed or the certificate was not trusted
    cancelled,         // the awaiting task was cancelled
    status,            // the server answered with a status the caller does not accept; body kept
    decode,            // the reply is not what the caller asked for (JSON, an image)
    redirectRefused,   // a redirect to another scheme, or from https to http
    tooManyRedirects,  // more redirects than the request allows
    connectionLost,    // the connection closed early or the reply was malformed
    file,              // a download's target could not be written
    tooLarge,          // the reply's body is longer than the request's maxBodyBytes
  };

  HttpError(Kind kind, std::string message, int status = 0, std::string body = {});

  Kind kind() const { return kind_; }
  // The HTTP status of a `status` error (0 for the other kinds).
  int status() const { return status_; }
  // The reply's body of a `status` error, as the server sent it.
  const std::string& body() const { return body_; }

 private:
  Kind kind_;
  int status_;
  std::string body_;
};

std::string_view describe(HttpError::Kind kind);

}  // namespace Platform
