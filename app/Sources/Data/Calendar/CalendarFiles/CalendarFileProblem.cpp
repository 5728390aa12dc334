#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileProblem.hpp"

#include <algorithm>
#include <tuple>

#include "platform/CalendarStore/StoreCalendar.hpp"
#include "platform/CalendarStore/StoreProblem.hpp"

namespace Vorna {

std::vector<CalendarFileProblem> CalendarFileProblem::unreadableFiles(const std::vector<Platform::StoreProblem>& problems,
                                                                      const std::vector<Platform::StoreCalendar>& calendars) {
  std::vector<CalendarFileProblem> out;
  for (const Platform::StoreProblem& problem : problems) {
    using Kind = Platform::StoreProblem::Kind;
    if (problem.kind != Kind::unreadable && problem.kind != Kind::tooLarge) continue;
    // The store names an item "<calendar folder>/<file name>".
    const std::string& item = problem.calendarItemIdentifier;
    const auto slash = item.find('/');
    CalendarFileProblem entry;
    entry.calendarID = slash == std::string::npos ? std::string() : item.substr(0, slash);
    entry.fileName = slash == std::string::npos ? item : item.substr(slash + 1);
    entry.calendarTitle = entry.calendarID;
    const auto calendar = std::ranges::find(calendars, entry.calendarID, &Platform::StoreCalendar::calendarIdentifier);
    if (calendar != calendars.end() && !calendar->title.empty()) entry.calendarTitle = calendar->title;
    entry.reason = problem.detail;
    out.push_back(std::move(entry));
  }
  std::ranges::sort(out, [](const CalendarFileProblem& a, const CalendarFileProblem& b) {
    return std::tie(a.calendarTitle, a.fileName) < std::tie(b.calendarTitle, b.fileName);
  });
  return out;
}

}  // namespace Vorna
