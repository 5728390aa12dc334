/*
 * Generates a large workspace, its calendar files and a set of Google events by arithmetic on each
 * item's number, so equal inputs give equal data. Dates come from one precomputed list of local
 * midnights around today, which the items index instead of asking the calendar again. Projects,
 * sections and tasks refer to each other by ids built from the same numbers, so the id formats
 * must stay in step. Existing calendar folders are refused before any file is written.
 */
#include "app/Tools/HeavyWorkspaceFixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <fstream>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "app/Tools/FixtureLoaderError.hpp"
#include "app/Tools/ICalendarText.hpp"
#include "core/Sources/Models/CalendarSource.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Base/DateComponents.hpp"

namespace Vorna::Tools {

namespace {

using Component = Platform::Calendar::Component;

constexpr int daysBack = 730;   // two years of history
constexpr int daysAhead = 365;  // and a year of plans
// 730 + 365 + 1 = 1096, the extra one being today. In the list of days, index 0 is the earliest
// day, 730 is today and 1095 the last.
constexpr int spanDays = daysBack + daysAhead + 1;

constexpr std::array<std::string_view, 12> taskTitles = {
    "Draft the quarterly budget", "Answer the supplier",   "Review the pull request", "Call the insurance",
    "Prepare the slides",          "Book the flights",      "Renew the passport",      "Water the plants",
    "Plan the offsite",            "Write the release notes", "Pay the invoices",      "Read the contract"};
constexpr std::array<std::string_view, 10> eventTitles = {
    "Stand-up",  "Design review", "One-on-one",  "Customer call", "Planning",
    "Lunch",     "Focus time",    "Interview",   "Retrospective", "Gym"};
constexpr std::array<std::string_view, 4> calendarNames = {"Work", "Personal", "Family", "Sports"};
constexpr std::array<std::string_view, 4> calendarColours = {"#3A87FD", "#34C759", "#FF9500", "#AF52DE"};

// Local midnight of each day of the span, first the earliest: one calendar sum per day, not per item.
std::vector<Platform::Date> dayStarts(Platform::Date now, const Platform::Calendar& calendar) {
  const Platform::Date today = calendar.startOfDay(now);
  std::vector<Platform::Date> days;
  days.reserve(spanDays);
  for (int offset = -daysBack; offset <= daysAhead; ++offset) {
    // Falling back to today keeps the list at spanDays entries, so index arithmetic elsewhere
    // stays in range even if a sum gives nothing.
    days.push_back(calendar.dateByAdding(Component::day, offset, today).value_or(today));
  }
  return days;
}

// The one place that spells a project's id; sections and tasks use it for their references.
std::string projectID(int p) { return fmt::format("heavy-project-{}", p); }

// The event file of one local event: timed at a working hour, or all day; repeating weekly for a
// half year, weekly without end or monthly without end for 6 % of them.
std::string eventFile(int index, const std::vector<Platform::Date>& days, const Platform::Calendar& calendar,
                      const std::string& stamp) {
  // 7919 shares no factor with 1096, so 1096 consecutive events land on 1096 different days: event
  // 1 on day 247, event 2 on day 494. With twenty thousand events the product stays near 158
  // million, inside a 32-bit int.
  const int day = (index * 7919) % spanDays;
  // Takes one event from each of the first allDayEventCount blocks of 66: numbers 7, 73, 139 and
  // so on.
  const bool allDay = index % 66 == 7 && index < 66 * HeavyWorkspaceFixture::allDayEventCount;
  std::string body = fmt::format("BEGIN:VEVENT\r\nUID:heavy-{}\r\nDTSTAMP:{}\r\nSUMMARY:{} {}\r\n", index, stamp,
                                 eventTitles[static_cast<std::size_t>(index) % eventTitles.size()], index % 97);
  if (allDay) {
    // All-day numbers are 66k + 7 and therefore odd, so the end is day + 2. As DTEND is exclusive,
    // that is two days; the minimum keeps the index inside the list at the end of the span.
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(day + 1 + index % 2), days.size() - 1);
    body += fmt::format("DTSTART;VALUE=DATE:{}\r\nDTEND;VALUE=DATE:{}\r\n", dateText(calendar, days[static_cast<std::size_t>(day)]),
                        dateText(calendar, days[end]));
  } else {
    // Hours 8 to 17 in quarter-hour steps. Event 23 starts at 8 + 3 = 11 hours plus 45 minutes,
    // and its 30 * (1 + 2) = 90 minutes end it at 13:15.
    const Platform::Date start = days[static_cast<std::size_t>(day)].addingTimeInterval((8 + index % 10) * 3600.0 +
                                                                                       (index % 4) * 15 * 60.0);
    const double minutes = 30.0 * (1 + index % 3);
    // Timed events are written in UTC, all-day ones as plain local dates, so that an all-day event
    // does not shift with the time zone.
    body += fmt::format("DTSTART:{}\r\nDTEND:{}\r\n", utcText(start), utcText(start.addingTimeInterval(minutes * 60)));
  }
  // Three remainders out of 50 make the 6 %. The first rule ends after 26 weeks; the other two
  // have no end.
  switch (index % 50) {
    case 0: body += "RRULE:FREQ=WEEKLY;COUNT=26\r\n"; break;
    case 1: body += "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"; break;
    case 2: body += "RRULE:FREQ=MONTHLY\r\n"; break;
    default: break;
  }
  // iCalendar text needs a comma escaped, so the doubled backslash here puts one backslash before
  // it in the file.
  if (index % 9 == 0) body += "LOCATION:Room 4.12\r\nDESCRIPTION:Agenda: the plan\\, the numbers and the next steps\r\n";
  body += "END:VEVENT\r\n";
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vorna//Heavy workspace//EN\r\n" + body + "END:VCALENDAR\r\n";
}

}  // namespace

// Both the refusal and the writing take the folder names from here, so they cover the same
// folders. Names and colours are looked up by the same position and need an entry for every
// calendar.
std::vector<std::string> HeavyWorkspaceFixture::calendarFolders() {
  std::vector<std::string> folders;
  for (int c = 0; c < calendarCount; ++c) folders.push_back(fmt::format("heavy-{}", c));
  return folders;
}

void HeavyWorkspaceFixture::refuseExistingCalendars(const std::filesystem::path& root) {
  for (const auto& folder : calendarFolders()) {
    if (std::filesystem::exists(root / folder)) {
      throw FixtureLoaderError(FixtureLoaderError::Code::calendarExists, (root / folder).string());
    }
  }
}

ExportedData HeavyWorkspaceFixture::workspace(Platform::Date now, const Platform::Calendar& calendar) {
  const std::vector<Platform::Date> days = dayStarts(now, calendar);
  // Takes an offset from today, from -730 to 365; there is no bounds check, so callers keep within
  // that.
  const auto dayAt = [&days](int offset) { return days[static_cast<std::size_t>(offset + daysBack)]; };
  ExportedData data;
  for (int a = 0; a < areaCount; ++a) {
    data.areas.emplace_back("", "", "folder", fmt::format("heavy-area-{}", a), a, true, false, fmt::format("Area {}", a + 1));
  }
  // Projects are dealt to the areas in turn, and each gets its own sections with ids of the form
  // heavy-section-project-section.
  for (int p = 0; p < projectCount; ++p) {
    data.projects.emplace_back(fmt::format("heavy-area-{}", p % areaCount), false, "", std::nullopt, "", "folder",
                               projectID(p), p, false, false, "", Platform::IdentifiedArray<ZelCore::TaskDo>(),
                               fmt::format("Project {}", p + 1));
    for (int s = 0; s < sectionsPerProject; ++s) {
      data.sections.emplace_back("", false, fmt::format("heavy-section-{}-{}", p, s), s, false, projectID(p),
                                 fmt::format("Section {}", s + 1));
    }
  }
  data.tasks.reserve(taskCount);
  for (int n = 0; n < taskCount; ++n) {
    // The first openTaskCount numbers are open tasks, the rest are history.
    const bool open = n < openTaskCount;
    const int p = n % projectCount;
    ZelCore::TaskDo::Fields fields;
    fields.id = fmt::format("heavy-task-{}", n);
    // The number rises once all twelve titles are used, which keeps titles distinct: task 25 is
    // "Answer the supplier 2".
    fields.title = fmt::format("{} {}", taskTitles[static_cast<std::size_t>(n) % taskTitles.size()], n / 12);
    // Within a project the positions run 0, 1024, 2048 and so on, as a project gets one task per
    // round of projectCount.
    fields.index = static_cast<std::int64_t>(n / projectCount) * 1024;
    if (n % 5 == 0) fields.tags = {fmt::format("tag-{}", n % 12)};
    if (n % 7 == 0) fields.notes = "Notes: what was agreed, the numbers, the open questions.";
    // Every fourth task sits directly under its project, expressed by using the project's id as
    // the section id.
    const std::string sectionID = n % 4 == 3 ? projectID(p) : fmt::format("heavy-section-{}-{}", p, n % sectionsPerProject);
    if (open) {
      // One open task in 25 goes to the inbox, and project and section must switch together.
      fields.projectID = n % 25 == 0 ? "inbox" : projectID(p);
      fields.sectionID = n % 25 == 0 ? "inbox" : sectionID;
      fields.creationDate = dayAt(-(n % daysBack));
      if (n % 10 == 0) {  // planned: this fortnight and the next weeks, some at a time of day
        // The offset runs from -7 to 34 days: task 100 gives 10 - 7, three days from today.
        const Platform::Date start = dayAt(n / 10 % 42 - 7);
        // Every second planned task has a time. Its number is a multiple of 20, so n % 8 is 0 or 4
        // and the start is 09:00 or 13:00.
        fields.startDate = n % 20 == 0 ? start.addingTimeInterval((9 + n % 8) * 3600.0) : start;
        fields.startDateIncludesTime = n % 20 == 0;
        // Tasks without a time get no end date.
        if (fields.startDateIncludesTime) fields.endDate = fields.startDate->addingTimeInterval(3600);
        fields.endDateIncludesTime = fields.startDateIncludesTime;
      }
      // These numbers end in 1, so a task with a deadline is not also a planned one. The deadline
      // falls 1, 11 or 21 days ahead at 17:00: task 51 gives 51 % 30 = 21.
      if (n % 50 == 1) fields.deadline = dayAt(n % 30).addingTimeInterval(17 * 3600.0);
    } else {
      const int done = n - openTaskCount;
      // Spreads the completed tasks evenly from today back to at most 729 days ago. Multiplying
      // before the integer division is needed, or nearly every offset would be 0. Times run from
      // 09:11 to 17:11.
      const Platform::Date completed = dayAt(-(done * daysBack / (taskCount - openTaskCount)))
                                           .addingTimeInterval((9 + done % 9) * 3600.0 + 11 * 60.0);
      fields.projectID = "completed";
      fields.sectionID = "completed";
      fields.beforeDoneProjectID = projectID(p);
      fields.beforeDoneSectionID = sectionID;
      fields.done = true;
      fields.creationDate = completed.addingTimeInterval(-86'400.0 * (1 + done % 20));
      // A task of today may fall later than now and is then completed now. Its creation, at least
      // a day before the planned time, still precedes that.
      fields.completionDate = completed > now ? now : completed;
    }
    data.tasks.emplace_back(std::move(fields));
  }
  return data;
}

std::size_t HeavyWorkspaceFixture::writeCalendars(const std::filesystem::path& root, Platform::Date now,
                                                  const Platform::Calendar& calendar) {
  // Checked here too, for a caller that comes without the earlier check.
  refuseExistingCalendars(root);
  const auto folders = calendarFolders();
  for (std::size_t c = 0; c < folders.size(); ++c) {
    std::filesystem::create_directories(root / folders[c]);
    std::ofstream(root / folders[c] / "displayname", std::ios::binary) << calendarNames[c];
    std::ofstream(root / folders[c] / "color", std::ios::binary) << calendarColours[c];
  }
  const std::vector<Platform::Date> days = dayStarts(now, calendar);
  // One stamp for all files, taken from midnight, so two runs on the same day write the same text.
  const std::string stamp = utcText(calendar.startOfDay(now));
  std::size_t written = 0;
  // Events go round the calendars in turn: with four of them, event 5 is written to heavy-1.
  for (int index = 0; index < eventCount; ++index) {
    // Plain writes: twenty thousand files made at once, nothing to keep safe from a crash.
    std::ofstream file(root / folders[static_cast<std::size_t>(index % calendarCount)] / fmt::format("heavy-{}.ics", index),
                       std::ios::binary);
    file << eventFile(index, days, calendar, stamp);
    // A stream that failed to open also tests false here, so opening needs no check of its own.
    if (!file) throw std::filesystem::filesystem_error("cannot write an event file", root, std::make_error_code(std::errc::io_error));
    ++written;
  }
  return written;
}

std::vector<ZelCore::Event> HeavyWorkspaceFixture::googleEvents(Platform::Date now, const Platform::Calendar& calendar) {
  const std::vector<Platform::Date> days = dayStarts(now, calendar);
  std::vector<ZelCore::Event> events;
  events.reserve(googleEventCount);
  for (int i = 0; i < googleEventCount; ++i) {
    ZelCore::Event event;
    event.eventID = fmt::format("heavyg{:06}", i);
    event.source = ZelCore::CalendarSource::googleCalendar(googleAccount);
    // The id is made from the account and the event's own id, so both must be set alike here and
    // in the fields around it.
    event.id = ZelCore::googleEventKey(googleAccount, event.eventID);
    event.calendarID = googleAccount;
    event.color = "0B8043";
    event.title = fmt::format("{} (shared) {}", eventTitles[static_cast<std::size_t>(i) % eventTitles.size()], i % 89);
    // The year before now and the half year after.
    const int day = daysBack - 365 + (i * 104'729) % (365 + 183);
    event.isAllDay = i % 7 == 0;
    event.startDate = event.isAllDay ? days[static_cast<std::size_t>(day)]
                                     : days[static_cast<std::size_t>(day)].addingTimeInterval((9 + i % 9) * 3600.0);
    // The day index is at most 365 + 547 = 912, so the next day is inside the 1096 entries. An
    // all-day event ends at the following midnight, a timed one after an hour.
    event.endDate = event.isAllDay ? days[static_cast<std::size_t>(day + 1)] : event.startDate.addingTimeInterval(3600);
    if (i % 5 == 0) event.location = "Meeting room 2";
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace Vorna::Tools
