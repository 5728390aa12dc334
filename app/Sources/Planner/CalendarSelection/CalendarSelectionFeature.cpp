#include "app/Sources/Planner/CalendarSelection/CalendarSelectionFeature.hpp"

#include <map>

#include "platform/Feature/Cases.hpp"

namespace Vorna {

using ZelCore::UserCalendar;

CalendarSelectionFeature::Effect CalendarSelectionFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const ToggleCalendarVisibility& toggle) -> Effect {
            state.allCalendars.withLock([&](Platform::IdentifiedArray<UserCalendar>& calendars) {
              if (UserCalendar* calendar = calendars.findMutable(toggle.id)) {
                calendar->isVisible = !calendar->isVisible;
              }
            });
            // After the lock: a widget's reload reads the calendars again.
            const auto widgets = widgetCenter();
            for (const std::string_view kind : reloadedWidgetKinds) widgets->reloadTimelines(kind);
            return {};
          },
          [&](const SelectDefaultCalendar& select) -> Effect {
            state.defaultCalendarID.withLock([&](std::optional<std::string>& id) { id = select.id; });
            return {};
          },
      },
      action);
}

std::vector<UserCalendar> CalendarSelectionFeature::appleCalendars(
    const Platform::IdentifiedArray<UserCalendar>& calendars) {
  std::vector<UserCalendar> local;
  for (const UserCalendar& calendar : calendars) {
    if (!calendar.calendarSource.isGoogle()) local.push_back(calendar);
  }
  return local;
}

std::vector<CalendarSelectionFeature::AccountCalendars> CalendarSelectionFeature::googleCalendarsByAccount(
    const Platform::IdentifiedArray<UserCalendar>& calendars) {
  std::map<std::string, std::vector<UserCalendar>> byEmail;  // std::string's < compares bytes
  for (const UserCalendar& calendar : calendars) {
    if (calendar.calendarSource.isGoogle()) {
      byEmail[calendar.calendarSource.email().value_or("")].push_back(calendar);
    }
  }
  std::vector<AccountCalendars> accounts;
  accounts.reserve(byEmail.size());
  for (auto& [email, list] : byEmail) accounts.push_back({email, std::move(list)});
  return accounts;
}

}  // namespace Vorna
