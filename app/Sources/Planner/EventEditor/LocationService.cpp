/*
 * Turns typed text into suggestion rows through a delayed request. setQuery raises the generation,
 * drops the previous task and spawns ask, which sleeps, calls the completer and passes the rows to
 * State::replace, which notifies the owner. Service and coroutine share the state, and the
 * generation tells a late coroutine that its answer is no longer wanted.
 */
#include "app/Sources/Planner/EventEditor/LocationService.hpp"

#include <exception>
#include <utility>

#include "platform/Base/Text.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

// What the request in flight writes into; it outlives the service while the request winds down.
struct LocationService::State {
  std::vector<LocationSearchCompletions> completions;
  std::uint64_t generation = 0;  // the newest query's; older answers are dropped
  std::function<void()> onChange;

  void replace(std::vector<LocationSearchCompletions> next) {
    // Rows from a request carry new ids, so this mainly spares a notification when an empty list
    // replaces an empty one.
    if (next == completions) return;
    completions = std::move(next);
    if (onChange) onChange();
  }
};

namespace {

const Platform::Logger& serviceLog() {
  static const Platform::Logger logger{"LocationService"};
  return logger;
}

Platform::Async<void> ask(std::shared_ptr<LocationService::State> state, std::uint64_t generation,
                          LocationCompleter completer, Platform::ClockRef clock, std::string query) {
  auto waiting = clock->sleep(LocationService::debounce);
  co_await std::move(waiting);
  // If a second query arrives during the wait, the generation goes from 1 to 2, and the first
  // coroutine, holding 1, stops here before asking anything.
  if (state->generation != generation) co_return;
  std::vector<Platform::PlaceSuggestion> places;
  try {
    auto asking = completer.complete(query);
    places = co_await std::move(asking);
  } catch (const Platform::CancellationError&) {
    // Cancellation is passed on rather than logged as a failed request.
    throw;
  } catch (const std::exception& error) {
    serviceLog().debug("Place suggestions failed: {}", Platform::priv(std::string(error.what())));
    co_return;
  }
  // Checked again because the query may have changed while the completer was answering.
  if (state->generation != generation) co_return;
  std::vector<LocationSearchCompletions> rows;
  rows.reserve(places.size());
  for (auto& place : places) {
    rows.push_back({Platform::UUID().uuidString(), std::move(place.title), std::move(place.subtitle)});
  }
  state->replace(std::move(rows));
}

}  // namespace

LocationService::LocationService(std::function<void()> onChange)
    : state_(std::make_shared<State>()),
      completer_(Platform::Dependency<LocationCompleterKey>{}()),
      clock_(Platform::Dependency<Platform::ContinuousClockKey>{}()) {
  state_->onChange = std::move(onChange);
}

LocationService::~LocationService() {
  // A late answer must not call into an owner that may be gone; the raised generation makes the
  // coroutine drop its result too.
  state_->onChange = nullptr;
  ++state_->generation;
}

bool LocationService::isAvailable() const { return completer_.isAvailable && completer_.isAvailable(); }

const std::vector<LocationSearchCompletions>& LocationService::completions() const { return state_->completions; }

void LocationService::setQuery(std::string text) {
  // Raised before the early returns, so a blank text also invalidates an answer still on its way.
  const std::uint64_t generation = ++state_->generation;
  request_ = Platform::ScopedTask();
  if (!isAvailable()) return;
  if (Platform::Text::trimmingWhitespaceAndNewlines(text).empty()) {
    state_->replace({});
    return;
  }
  request_ = Platform::spawn(Platform::MainActor::executor(),
                             ask(state_, generation, completer_, clock_, std::move(text)));
}

}  // namespace Vorna
