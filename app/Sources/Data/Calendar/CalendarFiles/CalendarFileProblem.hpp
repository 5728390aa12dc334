#pragma once

#include <string>
#include <vector>

namespace Platform {
struct StoreCalendar;
struct StoreProblem;
}  // namespace Platform

namespace Vorna {

// A file of a local calendar that could not be read at all (cut short, not calendar text, too
// large, no event in it): its events are missing until the file changes. Shown beside the
// calendars so the user knows which file to mend.
struct CalendarFileProblem {
  std::string calendarID;
  std::string calendarTitle;
  std::string fileName;
  std::string reason;

  // The unreadable files among the store's problems, each with its calendar's title (the folder's
  // name when the calendar is not listed). Files that are shown but kept from writes are left out.
  static std::vector<CalendarFileProblem> unreadableFiles(const std::vector<Platform::StoreProblem>& problems,
                                                          const std::vector<Platform::StoreCalendar>& calendars);

  bool operator==(const CalendarFileProblem&) const = default;
};

}  // namespace Vorna
