/*
 * Builds the set of stores that features work with, one new instance per slot. The full store
 * headers are needed here because the data manager's own header only declares the types. A slot
 * not assigned here stays a null pointer.
 */
#include "app/Sources/Data/SwiftData/DataManager.hpp"

#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"

namespace Vorna {

// The stores keep only their loggers, so a new instance per request costs little and behaves like
// any other.
DataManager DataManager::live() {
  DataManager manager;
  manager.areaDB = std::make_shared<AreaDatabase>();
  manager.projectDB = std::make_shared<ProjectDatabase>();
  manager.sectionDB = std::make_shared<SectionDatabase>();
  // This store is a struct of functions, so its own live() has to fill them in; a default-built
  // one would hold empty functions.
  manager.settingsDB = std::make_shared<GeneralSettingsDatabase>(GeneralSettingsDatabase::live());
  manager.streakDB = std::make_shared<StreakDatabase>();
  manager.tagDB = std::make_shared<TagDatabase>();
  manager.taskDB = std::make_shared<TaskDatabase>();
  manager.userDB = std::make_shared<UserDatabase>();
  return manager;
}

}  // namespace Vorna
