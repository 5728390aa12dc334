/*
 * Fills a new calendar folder with a name, a colour and a fixed set of events placed relative to
 * `now`. A Writer carries the folder, the calendar, today's midnight and the running count; its
 * helpers build event text and hand it to put, which wraps, writes and counts it. Timed events are
 * stored as UTC instants, all-day ones as plain dates of the calendar.
 */
#include "app/Tools/PersonalCalendarFixture.hpp"

#include <array>
#include <cmath>
#include <ctime>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/Tools/FixtureLoaderError.hpp"
#include "app/Tools/ICalendarText.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/DateComponents.hpp"

namespace Vorna::Tools {

namespace {

// The body must be whole components ending in CRLF, since END:VCALENDAR follows it directly.
std::string file(std::string_view body) {
  return fmt::format("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vorna//Sample calendar//EN\r\n{}END:VCALENDAR\r\n",
                     body);
}

// Built by position, so the order of the first three fields matters; `calendar` is borrowed and
// must outlive the writer.
struct Writer {
  std::filesystem::path folder;
  const Platform::Calendar& calendar;
  Platform::Date today;  // local midnight
  std::size_t written = 0;

  // Steps by calendar days before setting the clock time, so 11:00 stays 11:00 across a
  // daylight-saving change, where 24-hour steps would drift. Negative days lie before today.
  Platform::Date at(int day, int hour, int minute = 0) const {
    const Platform::Date date = calendar.dateByAdding(Platform::CalendarComponent::day, day, today).value_or(today);
    return calendar.dateBySettingHour(hour, minute, 0, date).value_or(date);
  }

  // Title and extra go in unescaped, and each extra line must bring its own CRLF. DTSTAMP is
  // today's midnight rather than the current time, so it stays the same for runs on one day.
  std::string vevent(const std::string& uid, const std::string& title, Platform::Date start, Platform::Date end,
                     const std::string& extra = "") const {
    return fmt::format("BEGIN:VEVENT\r\nUID:{}\r\nDTSTAMP:{}\r\nDTSTART:{}\r\nDTEND:{}\r\nSUMMARY:{}\r\n{}END:VEVENT\r\n",
                       uid, utcText(today), utcText(start), utcText(end), title, extra);
  }

  // The uid doubles as the file name, so it must be unique within the folder. A write that throws
  // is not counted.
  void put(const std::string& uid, const std::string& text) {
    Platform::writeFileAtomically(folder / (uid + ".ics"), file(text));
    ++written;
  }

  void timed(const std::string& uid, const std::string& title, Platform::Date start, double minutes,
             const std::string& extra = "") {
    put(uid, vevent(uid, title, start, start.addingTimeInterval(minutes * 60), extra));
  }

  // Starting from noon keeps both dates clear of midnight clock changes. DTEND is exclusive in
  // iCalendar: day 5 with 2 days covers days 5 and 6 and names day 7 as the end.
  void allDay(const std::string& uid, const std::string& title, int day, int days) {
    const Platform::Date start = at(day, 12);
    const Platform::Date end = calendar.dateByAdding(Platform::CalendarComponent::day, days, start).value_or(start);
    put(uid, fmt::format("BEGIN:VEVENT\r\nUID:{}\r\nDTSTAMP:{}\r\nDTSTART;VALUE=DATE:{}\r\nDTEND;VALUE=DATE:{}\r\n"
                         "SUMMARY:{}\r\nEND:VEVENT\r\n",
                         uid, utcText(today), dateText(calendar, start), dateText(calendar, end), title));
  }
};

}  // namespace

std::size_t PersonalCalendarFixture::write(const std::filesystem::path& root, Platform::Date now,
                                           const Platform::Calendar& calendar) {
  const auto folder = root / "personal";
  // This check has to come first: create_directories accepts an existing folder without complaint,
  // and the events would then land among its files.
  if (std::filesystem::exists(folder)) {
    throw FixtureLoaderError(FixtureLoaderError::Code::calendarExists, folder.string());
  }
  std::filesystem::create_directories(folder);
  Platform::writeFileAtomically(folder / "displayname", "Personal");
  Platform::writeFileAtomically(folder / "color", "#3A87FD");

  Writer writer{folder, calendar, calendar.startOfDay(now)};
  constexpr std::array<std::string_view, 7> daily = {"Focus time", "Review inbox",  "Plan the week", "Write report",
                                                     "Gym",        "Read articles", "Errands"};
  // Adding 10 keeps the uid and the title index from going negative: day -10 gives 0, today gives
  // 10 and title 10 % 7 = 3, "Write report".
  for (int day = -10; day <= 10; ++day) {
    writer.timed(fmt::format("sample-day-{}", day + 10), std::string(daily[static_cast<std::size_t>(day + 10) % 7]),
                 writer.at(day, 11), 60);
  }
  const std::array<std::pair<int, std::string_view>, 4> evenings = {
      {{-2, "Dinner with friends"}, {1, "Cinema"}, {3, "Book club"}, {6, "Concert"}}};
  for (const auto& [day, title] : evenings) {
    writer.timed(fmt::format("sample-evening-{}", day + 10), std::string(title), writer.at(day, 19), 120);
  }
  writer.allDay("sample-conference", "Conference", -3, 1);
  writer.allDay("sample-birthday", "Ana's birthday", 0, 1);
  writer.allDay("sample-holiday", "Public holiday", 2, 1);
  writer.allDay("sample-trip", "Trip to the coast", 5, 2);
  // Today holds more than a month cell shows, so the grid counts the rest.
  const std::array<std::pair<int, std::string_view>, 4> busy = {
      {{8, "Stand-up"}, {9, "Design review"}, {14, "Interview"}, {16, "Budget call"}}};
  for (const auto& [hour, title] : busy) {
    writer.timed(fmt::format("sample-busy-{}", hour), std::string(title), writer.at(0, hour), 30);
  }
  // Saturday to Monday: a bar that runs on from one week row into the next.
  const int saturday = 7 - calendar.component(Platform::CalendarComponent::weekday, writer.today);
  // With Saturday as weekday 7, `saturday` is the number of days until the next one: a Wednesday
  // (4) gives 3, and a Saturday gives 0, so the bar then starts today.
  writer.allDay("sample-long-weekend", "Long weekend", saturday, 3);

  // A weekly series of eight from three weeks ago; its fourth occurrence was moved two hours on.
  const Platform::Date first = writer.at(-21, 9, 30);
  // The series starts 21 days back, so its fourth occurrence falls today.
  const Platform::Date fourth = calendar.dateByAdding(Platform::CalendarComponent::day, 21, first).value_or(first);
  const Platform::Date moved = fourth.addingTimeInterval(2 * 3600.0);
  // Both events share one UID and so go into one file through a single put. RECURRENCE-ID holds
  // the start before the move, DTSTART the one after.
  writer.put("sample-team-sync",
             writer.vevent("sample-team-sync", "Team sync", first, first.addingTimeInterval(1800), "RRULE:FREQ=WEEKLY;COUNT=8\r\n") +
                 fmt::format("BEGIN:VEVENT\r\nUID:sample-team-sync\r\nDTSTAMP:{}\r\nRECURRENCE-ID:{}\r\nDTSTART:{}\r\n"
                             "DTEND:{}\r\nSUMMARY:Team sync (moved)\r\nEND:VEVENT\r\n",
                             utcText(writer.today), utcText(fourth), utcText(moved), utcText(moved.addingTimeInterval(1800))));

  // Tomorrow morning two meetings overlap, so the grid lays them side by side.
  writer.timed("sample-workshop", "Workshop", writer.at(1, 10), 90);
  // 10:30 to 11:00 lies inside the workshop's 10:00 to 11:30.
  writer.timed("sample-vendor-call", "Vendor call", writer.at(1, 10, 30), 30);
  // A night train from one day into the next.
  writer.timed("sample-night-train", "Night train", writer.at(3, 22), 6 * 60);
  // An invitation the sample account turned down: it shows as declined once that account (the
  // local fake Google service's) is connected, since its address is then one of the owner's.
  writer.timed("sample-declined", "Quarterly planning", writer.at(2, 15), 60,
               "ORGANIZER;CN=Lee Park:mailto:lee.park@example.com\r\n"
               "ATTENDEE;CN=Lee Park;PARTSTAT=ACCEPTED:mailto:lee.park@example.com\r\n"
               "ATTENDEE;CN=Sam Sample;PARTSTAT=DECLINED:mailto:sam.sample@example.com\r\n");

  // The backslash escapes the comma, as iCalendar text values require, because vevent writes extra
  // as it stands.
  writer.timed("sample-lunch", "Lunch with Sam", writer.at(1, 13), 60,
               "LOCATION:Café Lindner\\, Hauptstraße 4\r\nURL:https://example.org/lunch\r\n");
  // Due soon after loading, so that its reminder ten minutes before is pending.
  const Platform::Date soon =
      Platform::Date::fromTimeIntervalSince1970(std::ceil(now.timeIntervalSince1970() / 60) * 60 + 15 * 60);
  // The start is rounded up to a whole minute before the 15 are added: loading at 12:00:20 gives
  // 12:16.
  writer.timed("sample-call", "Call with the bank", soon, 30);
  // A full run gives 41: the name and colour files bypass put, and the team sync counts once.
  return writer.written;
}

}  // namespace Vorna::Tools
