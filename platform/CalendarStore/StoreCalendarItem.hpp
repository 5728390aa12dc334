#pragma once

#include <string>
#include <variant>

#include "platform/CalendarStore/StoreEvent.hpp"

namespace Platform {

// An item of a calendar folder that holds no event (a to-do or a journal entry). The store lists it
// so that a look-up can say "not an event"; it never writes one.
struct StoreNonEventItem {
  std::string calendarItemIdentifier;  // "folder/file.ics"
  std::string kind;                    // "VTODO", "VJOURNAL"

  bool operator==(const StoreNonEventItem&) const = default;
};

using StoreCalendarItem = std::variant<StoreEvent, StoreNonEventItem>;

}  // namespace Platform
