/*
 * Holds the state, the actions and the dependencies of the notifications page, and the reducer
 * that joins them. An action enters reduce, which changes State in place and returns an effect,
 * and an effect may send a further action such as ModelChecked. The three settings are shared
 * values bound to keys, while the model and its name belong to one State alone.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeSchedulerKey.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The notifications page: the morning overview, the assistant-written notifications (offered
// while the language model server on this computer answers) and the events' default reminders.
struct NotificationsSettingsFeature {
  // Starts at checking and leaves it with the first ModelChecked; the reducer never sets it back.
  enum class Model { checking, available, unavailable };
  struct State {
    Platform::Shared<bool> morningOverview = makeMorningOverview();
    Platform::Shared<bool> personalizedNotifications = makePersonalizedNotifications();
    Platform::Shared<std::vector<EventNotificationType>> defaultEventNotifications = makeDefaultEventNotifications();
    Model model = Model::checking;
    // Empty until a check finds a model, and emptied again when a later check finds none.
    std::string modelName;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, morningOverview, personalizedNotifications, defaultEventNotifications, model, modelName)
  };

  using Appeared = Platform::Tag<"onAppear">;
  struct ModelChecked {
    // The reducer tests only whether a value is present, so even an empty string would count as
    // available.
    std::optional<std::string> model;
    bool operator==(const ModelChecked&) const = default;
  };
  struct MorningOverviewSwitched {
    bool isOn = false;
    bool operator==(const MorningOverviewSwitched&) const = default;
  };
  struct PersonalizedSwitched {
    bool isOn = false;
    bool operator==(const PersonalizedSwitched&) const = default;
  };
  struct ChoicePressed {
    EventNotificationType choice = EventNotificationType::Kind::tenMinutesBefore;
    bool operator==(const ChoicePressed&) const = default;
  };
  using Action = std::variant<Appeared, ModelChecked, MorningOverviewSwitched, PersonalizedSwitched, ChoicePressed>;
  using Effect = Platform::Effect<Action>;

  // The page shows this only while the model is unavailable, not while it is still checking.
  static constexpr const char* footnote =
      "Assistant-written notifications need a language model server on this computer. Set it in Settings → "
      "Connections → Language Model on This Computer.";

  Platform::Dependency<AppTrackerKey> appTracker;
  Platform::Dependency<OnDeviceModelKey> onDeviceModel;
  Platform::Dependency<EventNudgeSchedulerKey> eventNudgeScheduler;

  // Does no waiting itself: slow work goes into the returned Effect, which reports back with
  // another action if it has a result.
  Effect reduce(State& state, const Action& action) const;

  // These three serve as the default initialisers of State, so each new State binds to the same
  // keys.
  static Platform::Shared<bool> makeMorningOverview();
  static Platform::Shared<bool> makePersonalizedNotifications();
  static Platform::Shared<std::vector<EventNotificationType>> makeDefaultEventNotifications();
};

}  // namespace Vorna
