#pragma once

// The workspace the Today benchmarks and the day sections' tests share: `count` tasks in 50
// projects (5 in each of 10 areas) and the inbox. Tasks are spread over two months around `now`:
// a third undated, the others started, due or timed on a day of their own; a tenth done, a
// twentieth deleted, a twentieth repeating. The same count gives the same tasks.

#include <random>
#include <string>
#include <vector>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::TodaySample {

inline const Platform::Date now(790'000'000);
constexpr int areaCount = 10;
constexpr int projectCount = 50;

struct Workspace {
  Platform::IdentifiedArray<ZelCore::Area> areas;
  Platform::IdentifiedArray<ZelCore::Project> projects;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
};

// `offset` days from now at `hour` o'clock past it.
inline Platform::Date day(int offset, int hour) { return now.addingTimeInterval(offset * 86'400.0 + hour * 3'600.0); }

inline Workspace workspace(int taskCount) {
  using ZelCore::TaskDo;
  Workspace w;
  std::vector<ZelCore::Area> areas;
  for (int i = 0; i < areaCount; ++i) {
    areas.emplace_back("FF9D10", "", "square.stack", "area-" + std::to_string(i), i + 1, true, false,
                       "Area " + std::to_string(i));
  }
  w.areas = Platform::IdentifiedArray<ZelCore::Area>(std::move(areas));
  std::vector<ZelCore::Project> projects;
  for (int i = 0; i < projectCount; ++i) {
    projects.emplace_back("area-" + std::to_string(i % areaCount), false, "3E95FF", std::nullopt, "", "folder",
                          "project-" + std::to_string(i), i / areaCount, false, false, "",
                          Platform::IdentifiedArray<TaskDo>{}, "Project " + std::to_string(i));
  }
  w.projects = Platform::IdentifiedArray<ZelCore::Project>(std::move(projects));

  std::mt19937 random(7);
  std::vector<TaskDo> tasks;
  tasks.reserve(static_cast<std::size_t>(taskCount));
  for (int i = 0; i < taskCount; ++i) {
    TaskDo::Fields f;
    f.id = "TASK-" + std::to_string(i);
    const auto list = random() % (projectCount + 1);
    f.projectID = list == projectCount ? "inbox" : "project-" + std::to_string(list);
    f.sectionID = f.projectID;
    f.index = i;
    f.title = "Task " + std::to_string(i);
    const int offset = static_cast<int>(random() % 60) - 30;
    switch (random() % 6) {
      case 0:
      case 1: break;  // undated
      case 2: f.startDate = day(offset, 9); break;
      case 3: f.deadline = day(offset, 17); break;
      case 4: f.startDate = day(offset, 8); f.deadline = day(offset + 3, 17); break;
      default:
        f.startDate = day(offset, 14);
        f.endDate = day(offset, 15);
        f.startDateIncludesTime = f.endDateIncludesTime = true;
        break;
    }
    const auto fate = random() % 20;
    if (fate < 2) {
      f.done = true;
      f.projectID = "completed";
    } else if (fate == 2) {
      f.projectID = "deleted";
      f.deletionDate = day(-1, 12);
    } else if (fate == 3) {
      f.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
    }
    tasks.emplace_back(std::move(f));
  }
  w.tasks = Platform::IdentifiedArray<TaskDo>(std::move(tasks));
  return w;
}

}  // namespace Vorna::TodaySample
