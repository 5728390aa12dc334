#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClient.hpp"

#include <memory>

#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClientKey.hpp"

namespace Vorna {

// No service is configured, so there is nowhere to deliver to: the report ends here.
void FirebaseAnalyticsClient::reportScreenView(const std::string& /*title*/) {}
void FirebaseAnalyticsClient::captureEvent(const std::string& /*name*/, const Properties& /*properties*/) {}

FirebaseAnalyticsClientKey::Value FirebaseAnalyticsClientKey::liveValue() {
  static const auto shared = std::make_shared<FirebaseAnalyticsClient>();
  return shared;
}

FirebaseAnalyticsClientKey::Value FirebaseAnalyticsClientKey::testValue() {
  return std::make_shared<FirebaseAnalyticsClient>();
}

}  // namespace Vorna
