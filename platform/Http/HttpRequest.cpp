/*
 * Builds requests for the common body types by filling a default HttpRequest, so time-outs and
 * limits keep their defaults until the caller changes them. Nothing is sent or checked here. The
 * chaining setters change the request in place and return it.
 */
#include "platform/Http/HttpRequest.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform {

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

HttpRequest HttpRequest::json(std::string method, std::string url, const Json& json) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = json.dump();
  request.headers.set("Content-Type", "application/json");
  return request;
}

HttpRequest HttpRequest::form(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  for (const auto& [name, value] : fields) {
    // An empty body marks the first pair. Even an empty name and value leave "=" behind, so later
    // pairs still get their separator: a=1 and an empty b give "a=1&b=".
    if (!request.body.empty()) request.body.push_back('&');
    request.body += HttpURL::encodeComponent(name);
    request.body.push_back('=');
    request.body += HttpURL::encodeComponent(value);
  }
  request.headers.set("Content-Type", "application/x-www-form-urlencoded");
  return request;
}

HttpRequest HttpRequest::upload(std::string method, std::string url, std::string bytes, std::string contentType,
                                HttpHeaders metadata) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(bytes);
  request.headers = std::move(metadata);
  // Set after the metadata is in place, so `contentType` wins over a Content-Type in it, in
  // whatever case that is written.
  request.headers.set("Content-Type", std::move(contentType));
  return request;
}

HttpRequest& HttpRequest::header(std::string name, std::string value) {
  headers.set(std::move(name), std::move(value));
  return *this;
}

// Kept apart from `headers`, so looking up Authorization there does not find this token.
HttpRequest& HttpRequest::bearer(std::string token) {
  bearerToken = std::move(token);
  return *this;
}

}  // namespace Platform
