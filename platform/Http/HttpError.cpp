/*
 * Carries a failed exchange as one exception with a kind, a message, a status and a body, and
 * gives a short fixed phrase for a kind.
 */
#include "platform/Http/HttpError.hpp"

#include <utility>

namespace Platform {

HttpError::HttpError(Kind kind, std::string message, int status, std::string body)
    : std::runtime_error(std::move(message)), kind_(kind), status_(status), body_(std::move(body)) {}

// Each phrase is a string literal, so the returned view stays valid for the whole run.
std::string_view describe(HttpError::Kind kind) {
  switch (kind) {
    case HttpError::Kind::invalidRequest: return "invalid request";
    case HttpError::Kind::couldNotConnect: return "could not connect";
    case HttpError::Kind::timedOut: return "timed out";
    case HttpError::Kind::tls: return "TLS failure";
    case HttpError::Kind::cancelled: return "cancelled";
    case HttpError::Kind::status: return "unexpected status";
    case HttpError::Kind::decode: return "undecodable reply";
    case HttpError::Kind::redirectRefused: return "redirect refused";
    case HttpError::Kind::tooManyRedirects: return "too many redirects";
    case HttpError::Kind::connectionLost: return "connection lost";
    case HttpError::Kind::file: return "file not written";
    case HttpError::Kind::tooLarge: return "reply too large";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace Platform
