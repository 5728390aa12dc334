/*
 * Derives every event from its index by plain arithmetic, with no clock or random source, so the
 * same calendar and Monday give the same week on each run. The builders share one helper for ids,
 * one that turns a day offset and wall-clock time into a date, and one palette. Their ids start at
 * 1, 1000 and 5000 and stay apart at the default counts, so the lists can be used together.
 */
#pragma once
// The week grid's sample weeks, shared by its bench and its snapshots: one readable week with a
// box of every look, and a dense week of 500 timed items (overlapping clusters, items past
// midnight, tasks) and 50 all-day bars.

#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace VornaBench {

// Puts the low 16 bits of n in the last two bytes: 1000 is 0x03E8, so byte 14 holds 0x03 and byte
// 15 holds 0xE8. Numbers 65,536 apart would share an id.
inline Platform::UUID sampleId(int n) {
  Platform::UUID::Bytes bytes{};
  bytes[15] = static_cast<std::uint8_t>(n);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[13] = 0x5A;
  return Platform::UUID(bytes);
}

// Moves by calendar days and then sets the hour, so 8:00 stays 8:00 across a daylight-saving
// change. The day may be negative or past 6. Both optionals are dereferenced unchecked, so the
// calendar must be able to give each date.
inline Platform::Date sampleTime(const Platform::Calendar& cal, Platform::Date monday, int day, int hour, int minute = 0) {
  const Platform::Date d = *cal.dateByAdding(Platform::CalendarComponent::day, day, monday);
  return *cal.dateBySettingHour(hour, minute, 0, d);
}

inline const char* const samplePalette[] = {"#1E90FF", "#54CE44", "#FF9D10", "#FE3131", "#A259FF", "#00B8A9", "#F06292"};

// Ids 1 to 16: 1 is meant to be selected, 2 highlighted, 3 hovered, 4 dragged.
inline std::vector<Vorna::CalendarEvent> everyBoxLook(const Platform::Calendar& cal, Platform::Date monday) {
  std::vector<Vorna::CalendarEvent> out;
  // The returned reference holds only until the next add, whose push_back may move the elements,
  // so extra fields are set before another item is added.
  const auto add = [&](int id, std::string title, int day, int h0, int m0, int h1, int m1, int colour) -> Vorna::CalendarEvent& {
    Vorna::CalendarEvent e;
    e.id = sampleId(id);
    e.title = std::move(title);
    e.start = sampleTime(cal, monday, day, h0, m0);
    e.end = sampleTime(cal, monday, day, h1, m1);
    e.color = ZelCore::Color::fromHex(samplePalette[colour % 7]);
    out.push_back(std::move(e));
    return out.back();
  };
  add(1, "Selected", 0, 8, 0, 9, 0, 0).location = "Room 1";
  add(2, "Highlighted", 0, 9, 30, 10, 30, 1);
  add(3, "Hovered", 0, 11, 0, 12, 0, 2);
  add(4, "Dragged", 0, 13, 0, 14, 0, 3);
  add(5, "Declined", 1, 8, 0, 9, 0, 4).selfStatus = ZelCore::ResponseStatus::declined;
  add(6, "Awaiting answer", 1, 9, 30, 10, 30, 5).selfStatus = ZelCore::ResponseStatus::needsAction;
  add(7, "Focus time", 1, 11, 0, 12, 30, 0).isFocusTime = true;
  auto& away = add(8, "Out of office", 1, 13, 0, 15, 0, 3);
  away.isOutOfOffice = true;
  away.location = "Lisbon";
  auto& open = add(9, "Write the report", 2, 8, 0, 9, 0, 1);
  open.isTask = true;
  open.taskId = "task-open";
  auto& done = add(10, "Send the invoice", 2, 9, 30, 10, 30, 6);
  done.isTask = true;
  done.isDone = true;
  done.taskId = "task-done";
  add(11, "Thirty minutes", 2, 11, 0, 11, 30, 2);
  add(12, "Forty-five minutes", 2, 12, 0, 12, 45, 4).location = "Room 2";
  add(13, "", 2, 14, 0, 15, 0, 5);
  add(14, "Overlapping one", 3, 9, 0, 11, 0, 0);
  add(15, "Overlapping two", 3, 9, 30, 10, 30, 6);
  // add puts both times on one day, which would end this item before it starts; the end is
  // therefore replaced with 2:00 on day 4.
  add(16, "Night shift", 3, 22, 0, 2, 0, 1).end = sampleTime(cal, monday, 4, 2);
  return out;
}

inline std::vector<Vorna::CalendarEvent> benchTimedWeek(const Platform::Calendar& cal, Platform::Date monday,
                                                        int count = 500) {
  std::vector<Vorna::CalendarEvent> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Vorna::CalendarEvent e;
    e.id = sampleId(1000 + i);
    const int day = i % 7;
    const int slot = (i / 7) % 14;  // clusters: several items start in each hour
    const int minute = (i * 13) % 4 * 15;
    // Slots 12 and 13 fold back onto hours 7 and 8, which keeps these starts between 7:00 and
    // 18:45. Item 87 has day 3, slot 12 and minute 45, so it runs from 7:45 to 9:45.
    e.start = sampleTime(cal, monday, day, 7 + slot % 12, minute);
    e.end = e.start.addingTimeInterval(1800.0 * (1 + i % 4));
    if (i % 25 == 0) {  // past midnight into the next day
      e.start = sampleTime(cal, monday, day, 22);
      e.end = sampleTime(cal, monday, day + 1, 2);
    }
    e.title = "Item " + std::to_string(i) + (i % 3 == 0 ? " with a longer title that is cut" : "");
    if (i % 5 == 0) e.location = "Room " + std::to_string(i % 9);
    e.color = ZelCore::Color::fromHex(samplePalette[i % 7]);
    if (i % 10 == 0) {
      e.isTask = true;
      e.taskId = "task-" + std::to_string(i);
      e.isDone = i % 20 == 0;
    }
    if (i % 11 == 0) e.selfStatus = ZelCore::ResponseStatus::declined;
    out.push_back(std::move(e));
  }
  return out;
}

inline std::vector<Vorna::AllDayEvent> benchAllDayWeek(const Platform::Calendar& cal, Platform::Date monday,
                                                       int count = 50) {
  std::vector<Vorna::AllDayEvent> out;
  for (int i = 0; i < count; ++i) {
    Vorna::AllDayEvent e;
    e.id = sampleId(5000 + i);
    e.title = "All-day " + std::to_string(i);
    // Every ninth bar starts three days earlier, possibly before Monday: bar 0 runs from day -3 to
    // day 7, as its end also gets six extra days. The end is at least i % 7 + 1, so it stays after
    // the start.
    e.start = sampleTime(cal, monday, i % 7 - (i % 9 == 0 ? 3 : 0), 0);
    e.end = sampleTime(cal, monday, i % 7 + 1 + i % 3 + (i % 8 == 0 ? 6 : 0), 0);
    e.color = ZelCore::Color::fromHex(samplePalette[i % 7]);
    e.isBirthday = i % 17 == 0;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace VornaBench
