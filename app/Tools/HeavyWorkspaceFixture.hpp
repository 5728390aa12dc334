#pragma once

// A heavy user's workspace, for the start-up bench and `vorna-load-fixture --heavy`: 50,000 tasks
// (10,000 open, the rest completed over the two years before now) in 60 projects of 8 areas, each
// project with three sections, a fifth of the tasks tagged; 20,000 events in four local calendar
// folders over the two years before now and the year after (6 % repeating, 300 all-day, some on
// every day of this week); and one Google account's event cache of 5,000 events. Everything is
// made from `now` and `calendar` by fixed patterns, so two runs on the same day write the same.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/ExportedData.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::Tools {

struct HeavyWorkspaceFixture {
  static constexpr int taskCount = 50'000;
  static constexpr int openTaskCount = 10'000;
  static constexpr int areaCount = 8;
  static constexpr int projectCount = 60;
  static constexpr int sectionsPerProject = 3;
  static constexpr int eventCount = 20'000;
  static constexpr int calendarCount = 4;
  static constexpr int allDayEventCount = 300;
  static constexpr int googleEventCount = 5'000;
  static constexpr const char* googleAccount = "heavy.user@example.com";

  // The areas, projects, sections and tasks, as an import creates them.
  static ExportedData workspace(Platform::Date now, const Platform::Calendar& calendar);
  // The four calendar folders ("heavy-0" … "heavy-3", each with its name and colour) in `root`,
  // one iCalendar file per event. Folders that exist already are refused (FixtureLoaderError);
  // returns how many event files were written.
  static std::size_t writeCalendars(const std::filesystem::path& root, Platform::Date now,
                                    const Platform::Calendar& calendar);
  // The Google account's cached events (its primary calendar, ids scoped by the account).
  static std::vector<ZelCore::Event> googleEvents(Platform::Date now, const Platform::Calendar& calendar);
  // The names of the calendar folders writeCalendars writes.
  static std::vector<std::string> calendarFolders();
  // Throws FixtureLoaderError when one of them is in `root` already.
  static void refuseExistingCalendars(const std::filesystem::path& root);
};

}  // namespace Vorna::Tools
