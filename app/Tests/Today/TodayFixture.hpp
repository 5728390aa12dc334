#pragma once

// A workspace of about 200 tasks for the Today page's views: three areas, eight projects and the
// inbox; tasks started earlier, today and tomorrow, deadlines today and past, done, deleted,
// repeating, timed, long and non-Latin titles. Dates are relative to `now` in `calendar`. It is a
// workspace the store would hold (every reference leads somewhere), so it also loads through the
// workspace import (app/Tools/FixtureLoader).

#include <string>
#include <vector>

#include "app/Tests/Today/TodayTestSupport.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::Testing {

struct TodayFixture {
  Platform::IdentifiedArray<ZelCore::Area> areas;
  Platform::IdentifiedArray<ZelCore::Project> projects;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;

  static TodayFixture make(Platform::Date now, const Platform::Calendar& calendar) {
    using Component = Platform::Calendar::Component;
    const auto day = [&](int offset, int hour = 9) {
      const Platform::Date start = calendar.startOfDay(*calendar.dateByAdding(Component::day, offset, now));
      return start.addingTimeInterval(hour * 3600.0);
    };
    TodayFixture f;
    const std::vector<std::pair<std::string, std::string>> areaNames = {{"work", "Work"}, {"home", "Home"}, {"study", "Study"}};
    std::vector<ZelCore::Area> areas;
    for (std::size_t i = 0; i < areaNames.size(); ++i) {
      ZelCore::Area area = makeArea(areaNames[i].first, static_cast<std::int64_t>(i));
      area.title = areaNames[i].second;
      areas.push_back(area);
    }
    f.areas = Platform::IdentifiedArray<ZelCore::Area>(areas);
    struct P {
      const char* id;
      const char* area;
      const char* title;
      const char* icon;
      const char* color;
    };
    const std::vector<P> projectList = {
        {"launch", "work", "Product launch", "flag.fill", "FE3131"},   {"budget", "work", "Quarterly budget", "folder", "3E95FF"},
        {"hiring", "work", "Hiring", "briefcase.fill", "34C759"},            {"garden", "home", "Garden", "tree.fill", "34C759"},
        {"move", "home", "Moving house", "house.fill", "FF9D10"},           {"japanese", "study", "日本語の勉強", "book.fill", "AF52DE"},
        {"thesis", "study", "Thesis", "graduationcap.fill", "5856D6"},           {"reading", "study", "Reading list", "bookmark.fill", "FF2D55"}};
    std::vector<ZelCore::Project> projects;
    for (std::size_t i = 0; i < projectList.size(); ++i) {
      ZelCore::Project project = makeProject(projectList[i].id, projectList[i].area, static_cast<std::int64_t>(i));
      project.title = projectList[i].title;
      project.icon = projectList[i].icon;
      project.color = projectList[i].color;
      projects.push_back(project);
    }
    f.projects = Platform::IdentifiedArray<ZelCore::Project>(projects);

    const std::vector<std::string> titles = {
        "Call the venue",
        "Review the slides",
        "Pay the electricity bill",
        "Draft the quarterly budget summary for the board with every open question listed at the end",
        "Água das plantas",
        "漢字の練習",
        "Прочитать главу",
        "Book flights",
        "Send invoices",
        "Fix the fence"};
    const auto fileIn = [](ZelCore::TaskDo& task, const char* list) {
      task.projectID = list;
      task.sectionID = list;
    };
    std::vector<ZelCore::TaskDo> tasks;
    int n = 0;
    const std::vector<std::string> lists = {"inbox", "launch", "budget", "hiring", "garden",
                                            "move",  "japanese", "thesis", "reading"};
    for (int round = 0; round < 22; ++round) {
      for (const std::string& list : lists) {
        ZelCore::TaskDo task = makeTask("T" + std::to_string(++n), list, round * 1024);
        task.title = titles[static_cast<std::size_t>(n) % titles.size()];
        switch (n % 11) {
          case 0: task.startDate = day(-3); break;                         // started earlier
          case 1: task.startDate = day(0); break;                          // today
          case 2: task.startDate = day(1); break;                          // tomorrow
          case 3: task.deadline = day(0, 17); task.startDate = day(-1); break;  // deadline today
          case 4: task.deadline = day(-2, 12); break;                      // deadline past
          // Completed and deleted tasks sit in their built-in list as the store files them, list and
          // section both; beforeDoneProjectID keeps the list they came from.
          case 5: task.startDate = day(-1); task.done = true; fileIn(task, "completed"); break;
          case 6: task.startDate = day(0); fileIn(task, "deleted"); task.deletionDate = day(-1); break;
          case 7: task.startDate = day(0); task.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); break;
          case 8: task.startDate = day(0, 14); task.startDateIncludesTime = true; task.endDate = day(0, 15); break;
          case 9: task.startDate = day(4); break;
          default: task.startDate = day(0); task.reminder = day(0, 18); break;
        }
        tasks.push_back(task);
      }
    }
    f.tasks = Platform::IdentifiedArray<ZelCore::TaskDo>(tasks);
    return f;
  }
};

}  // namespace Vorna::Testing
