/*
 * Gives the general settings their shared values and applies edits to them. The factories tie each
 * value to its storage key, and reduce writes through the handle in the state, so an edit reaches
 * the other holders of that value.
 */
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsFeature.hpp"

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "platform/Feature/Cases.hpp"

namespace Vorna {

Platform::Shared<bool> GeneralSettingsFeature::makeHighlightDeadlinesInToday() {
  return Platform::Shared{SharedKeys::highlightDeadlinesInToday};
}
Platform::Shared<bool> GeneralSettingsFeature::makeShowDaySummary() { return Platform::Shared{SharedKeys::showDaySummary}; }
Platform::Shared<bool> GeneralSettingsFeature::makeShowNewFeatures() { return Platform::Shared{SharedKeys::showNewFeatures}; }

GeneralSettingsFeature::Effect GeneralSettingsFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&state](const Binding& binding) -> Effect {
                          // Picks the handle by reference, so the write goes to the state's own
                          // member. Whatever is not one of the first two fields falls to
                          // showNewFeatures.
                          Platform::Shared<bool>& field = binding.field == Field::highlightDeadlinesInToday ? state.highlightDeadlinesInToday
                                                          : binding.field == Field::showDaySummary        ? state.showDaySummary
                                                                                                          : state.showNewFeatures;
                          // For example, a Binding of showDaySummary with true sets that value to
                          // true and leaves the other two alone. No effect follows.
                          field.withLock([&binding](bool& value) { value = binding.value; });
                          return {};
                        },
                        [](const SwitchToggled&) -> Effect { return {}; },
                    },
                    action);
}

}  // namespace Vorna
