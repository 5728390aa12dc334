#pragma once

#include <optional>
#include <variant>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform {

// Fires when the wall clock matches the components. The components carry no time zone: they are
// read in the user's calendar at the moment of asking, so a reminder at 09:00 stays at 09:00 when
// the user travels or the clocks change.
struct CalendarNotificationTrigger {
  DateComponents dateComponents;
  bool repeats = false;

  // The trigger matching year, month, day, hour, minute and second of `date` in `calendar`.
  static CalendarNotificationTrigger matching(Date date, const Calendar& calendar, bool repeats = false);

  // The first moment strictly after `after` that matches, or none (a date that has passed).
  std::optional<Date> nextTriggerDate(Date after, const Calendar& calendar) const;

  bool operator==(const CalendarNotificationTrigger&) const = default;
};

// Fires a number of seconds after the request was added (and every such interval again when it
// repeats; a repeating interval must be at least 60 s).
struct TimeIntervalNotificationTrigger {
  double timeInterval = 0;
  bool repeats = false;

  bool operator==(const TimeIntervalNotificationTrigger&) const = default;
};

using NotificationTrigger = std::variant<CalendarNotificationTrigger, TimeIntervalNotificationTrigger>;

bool repeats(const NotificationTrigger& trigger);

// The trigger's first moment strictly after `after`, where `reference` is the moment the request
// was added (a time interval counts from it).
std::optional<Date> nextTriggerDate(const NotificationTrigger& trigger, Date reference, Date after,
                                    const Calendar& calendar);

Json toJson(const NotificationTrigger& trigger);
NotificationTrigger decodeNotificationTrigger(const Json& json);

}  // namespace Platform
