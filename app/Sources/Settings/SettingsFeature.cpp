/*
 * Reports the settings screen to the app tracker whenever Appeared arrives, leaving the state as
 * it was.
 */
#include "app/Sources/Settings/SettingsFeature.hpp"

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"

namespace Vorna {

SettingsFeature::Effect SettingsFeature::reduce(State&, const Action& action) const {
  if (std::holds_alternative<Appeared>(action)) appTracker()->trackScreen(AppTracker::View::settings);
  return {};
}

}  // namespace Vorna
