#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/PlaceSearch/PlaceSuggestion.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

// Where the location panel's suggestions come from. The program's asks platform/PlaceSearch the
// server named by the "placeSearchEndpoint" setting, read at each call; without one it is not
// available and asks nothing. Tests give a fake.
struct LocationCompleter {
  std::function<bool()> isAvailable;
  // The places for the text; an error when the exchange or the reply failed.
  std::function<Platform::Async<std::vector<Platform::PlaceSuggestion>>(std::string)> complete;
};

// The app-storage setting naming the geocoding server (https, or http to this machine); empty by
// default, and then typed text goes nowhere.
inline constexpr auto placeSearchEndpoint = Platform::SharedKey<std::string>::appStorage("placeSearchEndpoint");

struct LocationCompleterKey {
  using Value = LocationCompleter;
  static constexpr std::string_view name = "locationCompleter";
  static LocationCompleter liveValue();
  // Not available: a test of the panel sees the unset state unless it gives a completer.
  static LocationCompleter testValue();
};

}  // namespace Vorna
