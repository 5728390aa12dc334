#include "app/Sources/Data/SwiftData/DataManager.hpp"

#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"

namespace Vorna {

// The stores keep only their loggers, so a new instance per request costs little and behaves like
// any other. The slots of stores that other parts of the program have not built yet stay empty.
DataManager DataManager::live() {
  DataManager manager;
  manager.projectDB = std::make_shared<ProjectDatabase>();
  manager.sectionDB = std::make_shared<SectionDatabase>();
  manager.streakDB = std::make_shared<StreakDatabase>();
  manager.taskDB = std::make_shared<TaskDatabase>();
  manager.userDB = std::make_shared<UserDatabase>();
  return manager;
}

}  // namespace Vorna
