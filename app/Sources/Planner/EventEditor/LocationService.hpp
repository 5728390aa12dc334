#pragma once

// The location panel's suggestions: each change of the typed text waits a moment on the injected
// clock, then asks the completer (LocationCompleterKey), replacing the request in flight, so an
// older answer never replaces a newer one. One service per panel; the panel reads `completions`
// and is told through `onChange` when they are replaced. A failed request keeps the previous list.
// Main actor only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/LocationCompleterKey.hpp"
#include "app/Sources/Planner/EventEditor/LocationSearchCompletions.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"

namespace Vorna {

class LocationService {
 public:
  static constexpr auto debounce = std::chrono::milliseconds(300);

  // Takes the completer and the clock current at creation.
  explicit LocationService(std::function<void()> onChange = {});
  ~LocationService();
  LocationService(const LocationService&) = delete;
  LocationService& operator=(const LocationService&) = delete;

  // Whether a place-search server is set up; without one no request is ever made.
  bool isAvailable() const;
  // The latest results, in the completer's order; empty at creation.
  const std::vector<LocationSearchCompletions>& completions() const;
  // The text changed: restarts the wait; a blank text asks nothing and clears the list.
  void setQuery(std::string text);

  // What a request in flight writes into; it outlives the service while the request winds down.
  struct State;

 private:
  std::shared_ptr<State> state_;
  LocationCompleter completer_;
  Platform::ClockRef clock_;
  Platform::ScopedTask request_;
};

}  // namespace Vorna
