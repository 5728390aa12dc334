#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AreaDatabase;
struct GeneralSettingsDatabase;
class ProjectDatabase;
class SectionDatabase;
class StreakDatabase;
class TagDatabase;
class TaskDatabase;
class UserDatabase;

// The per-entity stores features use, one of each kind. The stores keep no state (only their
// loggers), so any two data managers behave alike, and all their store work goes through the one
// store actor of the key `swiftData`. Reached through the key `dataManager`, which builds a new one
// for every request.
//
// Each store is held by a shared pointer so that this header stays light; a slot is filled by the
// live value once its store exists (DataManager.cpp), and stays empty until then.
struct DataManager {
  std::shared_ptr<AreaDatabase> areaDB;
  std::shared_ptr<ProjectDatabase> projectDB;
  std::shared_ptr<SectionDatabase> sectionDB;
  std::shared_ptr<GeneralSettingsDatabase> settingsDB;
  std::shared_ptr<StreakDatabase> streakDB;
  std::shared_ptr<TagDatabase> tagDB;
  std::shared_ptr<TaskDatabase> taskDB;
  std::shared_ptr<UserDatabase> userDB;

  // A data manager with a new instance of every store.
  static DataManager live();
};

// The dependency key "dataManager": live, preview and test values are all the live data manager.
struct DataManagerKey {
  using Value = DataManager;
  static constexpr std::string_view name = "dataManager";
  static DataManager liveValue() { return DataManager::live(); }
  static DataManager previewValue() { return DataManager::live(); }
  static DataManager testValue() { return DataManager::live(); }
};

}  // namespace Vorna
