/*
 * Runs one people search and turns its ending into a value: people found, a failure, or nothing
 * when cancelled.
 */
#include "app/Sources/Planner/Meeting/PeopleSearch.hpp"

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::PeopleSearch {

namespace {
constexpr int limit = 8;
}  // namespace

Platform::Async<std::optional<Result>> search(std::string accountEmail, std::string query) {
  std::optional<Result> result;
  try {
    auto searching = Platform::Dependency<GooglePeopleControlProvider>{}()->searchPeople(accountEmail, query, limit);
    result.emplace(co_await std::move(searching));
  } catch (...) {
    // Cancellation must be told apart before the failure is stored, or an overtaken search would
    // be reported as an error.
    if (Platform::isCancellation(std::current_exception())) co_return std::nullopt;
    result.emplace(std::unexpected(Platform::Failure::current()));
  }
  co_return result;
}

}  // namespace Vorna::PeopleSearch
