#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/Sources/Models/AccessRole.hpp"
#include "core/Sources/Models/CalendarSource.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform {
struct StoreCalendar;
}

namespace ZelCore {

// One calendar of the local store or of a connected Google account, which the user shows or hides
// in the planner.
struct UserCalendar {
  AccessRole accessRole;
  std::string color;  // hex text
  std::string id;     // the calendar's identifier in its source
  bool isVisible = true;
  std::string title;
  CalendarSource calendarSource;

  UserCalendar(AccessRole role, std::string hexColor, std::string calendarID, std::string calendarTitle,
               CalendarSource source)
      : accessRole(role),
        color(std::move(hexColor)),
        id(std::move(calendarID)),
        title(std::move(calendarTitle)),
        calendarSource(std::move(source)) {}

  // A calendar of the local store: writer when it takes changes, reader otherwise; its colour as
  // "RRGGBB".
  static UserCalendar fromEventKit(const Platform::StoreCalendar& calendar);

  // Whether events in it may be changed (owner or writer).
  bool canWrite() const;

  bool operator==(const UserCalendar&) const = default;

  // All six keys, always: "accessRole", "color", "id", "isVisible", "title", "calendarSource".
  Platform::Json toJson() const;
  static UserCalendar decode(const Platform::Json& json);
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::UserCalendar> {
  std::size_t operator()(const ZelCore::UserCalendar& calendar) const noexcept;
};
