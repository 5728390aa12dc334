/*
 * Turns the page's actions into changes of state and into background work. Switches and presses
 * write the shared values under their lock, and the page's observers pick up the change from
 * there. Two cases start an effect: appearing looks for the language model and comes back as
 * ModelChecked, while turning personalized notifications on refreshes the nudges and sends nothing
 * back. The effects get what they need as arguments and do not touch the state.
 */
#include "app/Sources/Settings/NotificationsSettings/NotificationsSettingsFeature.hpp"

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Intelligence/OnDeviceModelRequest.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationChoices.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

namespace {
using NotificationsSend = Platform::Send<NotificationsSettingsFeature::Action>;

// Asked off the main thread: the server may take its whole timeout to answer.
Platform::Async<void> checkingModel(NotificationsSend send, std::shared_ptr<Platform::LanguageModel> model) {
  auto asking = onDeviceModelInUse(std::move(model));
  std::optional<std::string> found = co_await std::move(asking);
  // Sent also when no model was found, since the empty answer is what moves the page from checking
  // to unavailable.
  auto sending = send(NotificationsSettingsFeature::ModelChecked{found});
  co_await std::move(sending);
}

Platform::Async<void> refreshingNudges(NotificationsSend, std::shared_ptr<const EventNudgeScheduler> scheduler) {
  // With no scheduler the switch is still stored, and the effect ends without planning anything.
  if (!scheduler) co_return;
  auto refreshing = scheduler->refreshNudges();
  co_await std::move(refreshing);
}
}  // namespace

Platform::Shared<bool> NotificationsSettingsFeature::makeMorningOverview() { return Platform::Shared{SharedKeys::morningOverview}; }
Platform::Shared<bool> NotificationsSettingsFeature::makePersonalizedNotifications() {
  return Platform::Shared{SharedKeys::personalizedNotifications};
}
// The reminder panel binds to this same key, which is how its marks follow a press handled in this
// reducer.
Platform::Shared<std::vector<EventNotificationType>> NotificationsSettingsFeature::makeDefaultEventNotifications() {
  return Platform::Shared{SharedKeys::defaultEventNotifications};
}

NotificationsSettingsFeature::Effect NotificationsSettingsFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const Appeared&) {
            appTracker()->trackScreen(AppTracker::View::notificationSettings);
            // The model state is left as it was, so on a later appearance the last answer stays on
            // screen until the new one arrives.
            return Effect::run(&checkingModel, onDeviceModel());
          },
          [&](const ModelChecked& checked) {
            // A name means available. An empty answer gives unavailable, and the next line then
            // clears the name left by an earlier check.
            state.model = checked.model ? Model::available : Model::unavailable;
            state.modelName = checked.model.value_or("");
            return Effect::none();
          },
          [&](const MorningOverviewSwitched& switched) {
            state.morningOverview.withLock([&switched](bool& value) { value = switched.isOn; });
            return Effect::none();
          },
          [&](const PersonalizedSwitched& switched) {
            state.personalizedNotifications.withLock([&switched](bool& value) { value = switched.isOn; });
            // Turning off keeps the nudges already planned; turning on plans them now.
            if (!switched.isOn) return Effect::none();
            return Effect::run(&refreshingNudges, eventNudgeScheduler());
          },
          [&](const ChoicePressed& pressed) {
            state.defaultEventNotifications.withLock([&pressed](std::vector<EventNotificationType>& list) {
              // The old list is moved out and the result assigned back within one lock, so no
              // other locked write can fall between the two.
              list = DefaultEventNotificationChoices::toggled(std::move(list), pressed.choice);
            });
            return Effect::none();
          },
      },
      action);
}

}  // namespace Vorna
