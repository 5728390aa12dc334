#pragma once

#include <string>

#include "platform/Base/JsonError.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Http/HttpHeaders.hpp"

namespace Platform {

// A reply: status, header fields and body. `url` is where the reply came from, after redirects.
struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;
  std::string url;

  bool isSuccess() const { return status >= 200 && status < 300; }

  // This reply when its status is 2xx; otherwise throws HttpError{status} holding status and body.
  const HttpResponse& requireSuccess() const;

  // The media type of "Content-Type", lower-case, without parameters ("application/json").
  std::string mediaType() const;

  // The body as JSON: requires a 2xx status, a JSON media type ("application/json" or "…+json")
  // and well-formed text; anything else throws HttpError (status or decode).
  Json json() const;

  // The JSON body read by T::decode; a document of the wrong shape throws HttpError{decode}
  // naming the key.
  template <class T>
  T decode() const;
};

[[noreturn]] void throwDecodeError(const HttpResponse& response, const JsonError& error);

template <class T>
T HttpResponse::decode() const {
  const Json document = json();
  try {
    return T::decode(document);
  } catch (const JsonError& error) {
    throwDecodeError(*this, error);
  }
}

}  // namespace Platform
