#pragma once

// The provider-neutral front of the calendar code: loading the events of a window, starting and
// showing the draft event, changing an event in whichever provider holds it, keeping "allEvents"
// bounded and the event reminders in step. No state of its own: static operations over the shared
// keys and the services reached through their dependency keys.

#include <cstddef>
#include <optional>
#include <string>

#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class CalendarManager {
 public:
  // The most events "allEvents" keeps.
  static constexpr std::size_t maxSharedEvents = 10'980;

  // Caps "allEvents" at maxSharedEvents: the events whose starts lie farthest from the earlier of
  // the displayed dates go (at equal distance the later start goes first); the others keep their
  // order. The cache file is not touched.
  static void trimEvents();

  // The calendar new events go to: the default one when it exists and takes changes, else the
  // first calendar in the list that does; none when no calendar takes changes.
  static std::optional<ZelCore::UserCalendar> writableCalendar(
      const std::optional<std::string>& defaultCalendarID,
      const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars);
};

}  // namespace Vorna
