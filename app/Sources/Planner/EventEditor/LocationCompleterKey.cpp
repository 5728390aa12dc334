/*
 * Supplies two completers for the location search: the live one asks PlaceSearch over HTTP, the
 * test one reports itself unavailable and answers with an empty list. The endpoint setting is read
 * anew for each availability check and each request, so a change takes effect without a new
 * completer.
 */
#include "app/Sources/Planner/EventEditor/LocationCompleterKey.hpp"

#include <memory>
#include <utility>

#include "platform/Concurrency/Async.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/PlaceSearch/PlaceSearch.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

std::string endpoint() { return Platform::Shared<std::string>(placeSearchEndpoint).value(); }

// A coroutine of its own, holding the client by value: a lambda's captures would die with the
// closure while the request still runs.
Platform::Async<std::vector<Platform::PlaceSuggestion>> ask(std::shared_ptr<Platform::HttpClient> client,
                                                            std::string query) {
  const Platform::PlaceSearch search(*client, endpoint());
  auto asking = search.suggestions(std::move(query));
  co_return co_await std::move(asking);
}

Platform::Async<std::vector<Platform::PlaceSuggestion>> nothing(std::string) {
  co_return std::vector<Platform::PlaceSuggestion>{};
}

}  // namespace

LocationCompleter LocationCompleterKey::liveValue() {
  // Copies of the completer share this one client, and a running request holds its own reference,
  // so the client lasts until the last of them is gone.
  auto client = std::make_shared<Platform::HttpClient>();
  return {
      .isAvailable = [] { return Platform::PlaceSearch::isUsableEndpoint(endpoint()); },
      .complete = [client](std::string query) { return ask(client, std::move(query)); },
  };
}

LocationCompleter LocationCompleterKey::testValue() {
  return {
      .isAvailable = [] { return false; },
      .complete = nothing,
  };
}

}  // namespace Vorna
