#pragma once

// The calendars panel: which calendars show throughout the program (the visibility flags of
// "allCalendars") and which one receives new events ("defaultCalendarID"). Everything that shows
// or creates events reads these two keys itself; the panel changes nothing in a provider.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct CalendarSelectionFeature {
  // The widgets that show events or tasks of visible calendars, reloaded in this order after a
  // visibility change.
  static constexpr std::array<std::string_view, 3> reloadedWidgetKinds{
      "com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next", "com.kobrant.widgets.project-tasks"};

  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<std::optional<std::string>> defaultCalendarID{SharedKeys::defaultCalendarID};

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allCalendars, defaultCalendarID)
  };

  // Shows or hides the calendar with this id; an id not in the list changes nothing, and the
  // widgets are reloaded either way.
  struct ToggleCalendarVisibility {
    std::string id;
    bool operator==(const ToggleCalendarVisibility&) const = default;
  };
  // Makes the calendar with this id the default for new events, whatever its access role.
  struct SelectDefaultCalendar {
    std::string id;
    bool operator==(const SelectDefaultCalendar&) const = default;
  };
  using Action = std::variant<ToggleCalendarVisibility, SelectDefaultCalendar>;
  using Effect = Platform::Effect<Action>;

  Platform::Dependency<Platform::WidgetCenterKey> widgetCenter;

  Effect reduce(State& state, const Action& action) const;

  // One connected account's calendars, in the list's order.
  struct AccountCalendars {
    std::string email;
    std::vector<ZelCore::UserCalendar> calendars;
    bool operator==(const AccountCalendars&) const = default;
  };
  // The local calendars, in the list's order.
  static std::vector<ZelCore::UserCalendar> appleCalendars(
      const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars);
  // The Google calendars grouped by account, the accounts in ascending order of their e-mail text
  // compared byte by byte (no case folding: "Zed@…" comes before "ann@…").
  static std::vector<AccountCalendars> googleCalendarsByAccount(
      const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars);
};

}  // namespace Vorna
