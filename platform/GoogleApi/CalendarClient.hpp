#pragma once

#include <string>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/GoogleApi/Query.hpp"

namespace Platform {
class HttpClient;
class OAuthAuthorizer;
}  // namespace Platform

namespace Platform::GoogleApi {

// Sends Calendar v3 queries. Each call takes the authorizer of the account it serves, so no
// request can go out with another account's token. The reply is the resource as JSON (decode it
// with Event, EventsPage, CalendarListPage or Colors), or null for a query that expects none.
// A non-2xx reply throws ApiError{status}; a 2xx reply that is not an object of the expected kind
// throws ApiError{unexpectedReply}; a transport failure throws HttpError. Nothing is retried.
class CalendarClient {
 public:
  // `baseURL` is the API's root, ".../calendar/v3".
  CalendarClient(HttpClient& http, std::string baseURL);

  [[nodiscard]] Async<Json> execute(const Query& query, const OAuthAuthorizer& authorizer) const;

  // The URL a query is sent to, its path segments and query items encoded.
  std::string url(const Query& query) const;

 private:
  HttpClient& http_;
  std::string baseURL_;
};

}  // namespace Platform::GoogleApi
