// Plain requests to Google's other APIs (People) with an account's token.

#include <chrono>
#include <utility>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

Platform::Async<std::string> GoogleAccountManager::authorizedRequest(std::string email, std::string url,
                                                                     std::string method,
                                                                     std::optional<std::string> body) {
  return onActor(authorizedRequestNow(std::move(email), std::move(url), std::move(method), std::move(body)));
}

// Gets a valid account first, so if that throws nothing is sent, and takes the token from the
// account this returns. The reply's body is handed back as unparsed text.
Platform::Async<std::string> GoogleAccountManager::authorizedRequestNow(std::string email, std::string url,
                                                                        std::string method,
                                                                        std::optional<std::string> body) {
  auto validating = validAccount(std::move(email));
  const GoogleAccount account = co_await std::move(validating);
  Platform::HttpRequest request = Platform::HttpRequest::get(std::move(url));
  request.method = std::move(method);
  request.header("Accept", "application/json");
  // An empty string still counts as a body and sets the content type; only an absent one leaves
  // both out.
  if (body) {
    request.body = std::move(*body);
    request.header("Content-Type", "application/json");
  }
  // The limit belongs to this request alone; time spent waiting for the account above does not
  // count.
  request.totalTimeout = std::chrono::seconds(60);
  request.bearer(account.accessToken);
  auto sending = http_.send(std::move(request));
  const Platform::HttpResponse response = co_await std::move(sending);
  // The status and body together decide whether the reply is a failure, which is thrown as a
  // GooglePeopleError whatever address was asked.
  if (auto error = GooglePeopleError::forReply(response.status, response.body)) throw *error;
  co_return response.body;
}

}  // namespace Vorna
