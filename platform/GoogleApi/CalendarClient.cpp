#include "platform/GoogleApi/CalendarClient.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Platform::GoogleApi {
namespace {

// Answers with the reply as asked for, or throws the ApiError it amounts to.
Json judge(const HttpResponse& response, ReplyKind expects) {
  if (!response.isSuccess())
    throw ApiError::fromReply(response.status, response.body);
  if (expects == ReplyKind::none)
    return nullptr;
  const std::string_view wanted = kindText(expects);
  Json reply;
  try {
    // A text of the reply with bytes that are not UTF-8 reads with U+FFFD in their place, rather
    // than failing the whole page (and every text must be UTF-8 to be stored again).
    std::string repaired;
    reply = parseJson(repairedUtf8(response.body, repaired));
  } catch (const JsonError&) {
    throw ApiError(ApiError::Kind::unexpectedReply, response.status, {},
                   "The reply is not JSON where a " + std::string(wanted) + " resource belongs");
  }
  const auto kind = reply.is_object() ? reply.find("kind") : reply.end();
  if (!reply.is_object() || kind == reply.end() || !kind->is_string() ||
      kind->get_ref<const std::string&>() != wanted) {
    const std::string got = reply.is_object() && kind != reply.end() && kind->is_string()
                                ? kind->get<std::string>()
                                : std::string(reply.is_object() ? "no kind" : "no object");
    throw ApiError(ApiError::Kind::unexpectedReply, response.status, {},
                   "The reply is " + got + " where a " + std::string(wanted) + " resource belongs");
  }
  return reply;
}

// Takes what it needs by value: the caller's query and authorizer may be gone by the time the
// task first runs.
Async<Json> send(HttpClient& http, HttpRequest request, ReplyKind expects) {
  const HttpResponse response = co_await http.send(std::move(request));
  co_return judge(response, expects);
}

}  // namespace

CalendarClient::CalendarClient(HttpClient& http, std::string baseURL)
    : http_(http), baseURL_(std::move(baseURL)) {}

std::string CalendarClient::url(const Query& query) const {
  return HttpURL::withQuery(HttpURL::appendingPath(baseURL_, query.path), query.items);
}

Async<Json> CalendarClient::execute(const Query& query, const OAuthAuthorizer& authorizer) const {
  HttpRequest request = query.body ? HttpRequest::json(query.method, url(query), *query.body)
                                   : HttpRequest::get(url(query));
  request.method = query.method;
  request.header("Accept", "application/json");
  authorizer.authorize(request);
  return send(http_, std::move(request), query.expects);
}

}  // namespace Platform::GoogleApi
