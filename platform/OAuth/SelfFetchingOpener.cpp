/*
 * Fetches a loopback sign-in page in a spawned task and logs how that ended. The task shares
 * ownership of the HTTP client, so it does not depend on the opener living on.
 */
#include "platform/OAuth/SelfFetchingOpener.hpp"

#include "platform/Base/URLComponents.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthLog.hpp"

namespace Platform {
namespace {

bool isLoopback(const std::string& url) {
  const auto parts = URLComponents::parse(url);
  return parts && (parts->scheme() == "http" || parts->scheme() == "https") && parts->hasLoopbackHost();
}

// The page's address carries the sign-in's state and challenge: only the status is logged.
Async<void> fetch(std::shared_ptr<HttpClient> http, std::string url) {
  try {
    auto sending = http->send(HttpRequest::get(std::move(url)));
    const HttpResponse response = co_await std::move(sending);
    oauthLogger().info("The self-fetched sign-in page ended with status {}", pub(response.status));
  } catch (const HttpError& error) {
    // The opener has already returned by the time a transport failure can be known, so it is
    // logged here instead of being passed on.
    oauthLogger().notice("The self-fetched sign-in page failed: {}", pub(describe(error.kind())));
  }
}

}  // namespace

SelfFetchingOpener::SelfFetchingOpener() : http_(std::make_shared<HttpClient>()) {}

bool SelfFetchingOpener::operator()(const std::string& url) const {
  if (!isLoopback(url)) return false;
  // The task gets its own copy of the address; true means that the fetch was started, not that it
  // succeeded.
  spawn(fetch(http_, url));
  return true;
}

}  // namespace Platform
