#pragma once

// The people search the event editor and the planner's meeting field run as the user types: up to
// eight people of the account's directory and contacts, handed back as the feature's `Response`
// action. A search that a newer keystroke overtook (cancelled) hands nothing back.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Failure.hpp"

namespace Vorna::PeopleSearch {

using Result = Platform::TaskResult<std::vector<GooglePersonSuggestion>>;

// The search's result; none when it was cancelled.
Platform::Async<std::optional<Result>> search(std::string accountEmail, std::string query);

// The effect's body: `Effect::run(PeopleSearch::run<Response, Action>, account, query)`.
template <class Response, class Action>
Platform::Async<void> run(Platform::Send<Action> send, std::string accountEmail, std::string query) {
  auto searching = search(std::move(accountEmail), std::move(query));
  std::optional<Result> result = co_await std::move(searching);
  if (!result) co_return;
  auto sending = send(Response{std::move(*result)});
  co_await std::move(sending);
}

}  // namespace Vorna::PeopleSearch
