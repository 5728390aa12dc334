/*
 * Supplies a ready-made one-hour event and a fixed UTC start date, so that tests state just the
 * ids, start and source they care about and then change fields on their own copy.
 */
#pragma once

#include <string>

#include "core/Sources/Models/Event.hpp"

namespace ZelCore::Fixtures {

// A plain timed event of the local store with every optional field absent.
inline Event event(std::string id, std::string eventID, Platform::Date start,
                   CalendarSource source = CalendarSource::appleCalendar()) {
  // Designated initializers must keep the order in which the fields are declared. The end follows
  // the start by 3600 seconds.
  return Event({
      .autoDeclineMode = std::nullopt,
      .attendees = {},
      .calendarID = "personal",
      .color = "#3A87FD",
      .creator = std::nullopt,
      .endDate = start.addingTimeInterval(3600),
      .eventID = std::move(eventID),
      .id = std::move(id),
      .isAllDay = false,
      .location = std::nullopt,
      .notes = "",
      .organizer = std::nullopt,
      .recurrence = std::nullopt,
      .recurringEventId = std::nullopt,
      .source = std::move(source),
      .startDate = start,
      .status = EventStatus::confirmed,
      .title = "Standup",
      .type = EventType::defaultEvent,
      .url = std::nullopt,
  });
}

// 1 March 2024 00:00:00 UTC.
inline const Platform::Date march1 = Platform::Date::fromTimeIntervalSince1970(1709251200);

}  // namespace ZelCore::Fixtures
