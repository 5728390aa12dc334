#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class FirebaseAnalyticsClient;

// The dependency key "firebaseAnalyticsClient": one shared client for the program, a fresh one for
// each preview and test.
struct FirebaseAnalyticsClientKey {
  using Value = std::shared_ptr<FirebaseAnalyticsClient>;
  static constexpr std::string_view name = "firebaseAnalyticsClient";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
