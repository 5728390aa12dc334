/*
 * Sends the form, waits for the reply and passes it to the reader, turning transport failures into
 * OAuthError on the way.
 */
#include "platform/OAuth/OAuthTokenEndpoint.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/OAuthTokenReply.hpp"

namespace Platform {

Async<OAuthTokenResponse> OAuthTokenEndpoint::post(HttpClient* http, std::string url, Fields fields,
                                                   std::function<Date()> now) {
  HttpRequest request = HttpRequest::form(std::move(url), fields);
  request.header("Accept", "application/json");
  request.totalTimeout = std::chrono::seconds(60);
  HttpResponse response;
  try {
    auto sending = http->send(std::move(request));
    response = co_await std::move(sending);
  } catch (const HttpError& error) {
    // Cancellation keeps a kind of its own, so callers can tell it from an unreachable service.
    if (error.kind() == HttpError::Kind::cancelled) throw OAuthError(OAuthError::Kind::cancelled);
    throw OAuthError(error);
  }
  // The status is not tested here; read sorts failing replies, and its errors pass through
  // unchanged.
  co_return OAuthTokenReply::read(response.status, response.body, now());
}

}  // namespace Platform
