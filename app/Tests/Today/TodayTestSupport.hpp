/*
 * Builds the calendar, dates and records that the Today tests start from. Ids, parents and indexes
 * come from the caller, and the other fields get fixed defaults that a test may overwrite
 * afterwards.
 */
#pragma once

// Wall-clock dates in a named zone, and small task, project and area values, for the Today tests.

#include <string>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::Testing {

// The lookup result is dereferenced directly, so `zone` must be an identifier the platform knows.
inline Platform::Calendar calendarIn(const char* zone) {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
}

inline Platform::Date wallTime(const Platform::Calendar& calendar, int year, int month, int day, int hour = 12,
                               int minute = 0, int second = 0) {
  Platform::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  // Dereferenced as well: the parts have to name a time the calendar can form.
  return *calendar.dateFrom(c);
}

inline ZelCore::TaskDo makeTask(std::string id, std::string projectID, std::int64_t index = 0) {
  ZelCore::TaskDo::Fields f;
  f.id = std::move(id);
  f.projectID = projectID;
  // The copy into projectID comes first; moving here earlier would leave that field without its
  // id.
  f.sectionID = std::move(projectID);
  f.index = index;
  f.title = "Task " + f.id;
  return ZelCore::TaskDo(std::move(f));
}

inline ZelCore::Project makeProject(std::string id, std::string areaID, std::int64_t index = 0) {
  // `id` is copied, not moved, because the title in the same call reads it too.
  return ZelCore::Project(std::move(areaID), false, "3E95FF", std::nullopt, "", "folder", id, index, false, false, "",
                          {}, "Project " + id);
}

inline ZelCore::Area makeArea(std::string id, std::int64_t index) {
  return ZelCore::Area("FF9D10", "", "square.stack", std::move(id), index, true, false, "Area");
}

}  // namespace Vorna::Testing
