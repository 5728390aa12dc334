/*
 * Gives the intent tests their sample values and a real store to put them in. The builder
 * functions fill in only what the tests vary and fix the rest, so expected JSON can be written out
 * in full. IntentStore owns the folder, the loop and the database, and its `await` turns each
 * asynchronous call into a plain one with the date held still. IntentStoreTest offers the same as
 * a fixture, new for each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Dependencies/WithDependencies.hpp"
#include "platform/Persistence/ModelConfiguration.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {

inline const Platform::Date intentNow = Platform::Date(790000000.0);

inline ZelCore::Project project(std::string id, std::string title, std::int64_t index, bool completed = false) {
  return ZelCore::Project("", false, "54CE44", std::nullopt, "", "folder", std::move(id), index, completed, false, "",
                          {}, std::move(title));
}

inline ZelCore::ProjectSection section(std::string id, std::string title, std::string projectID, std::int64_t index) {
  return ZelCore::ProjectSection("", false, std::move(id), index, false, std::move(projectID), std::move(title));
}

// The title follows from the id: "T0" becomes "Task T0". Passing no date leaves the creation date
// empty, as in an older record.
inline ZelCore::TaskDo task(std::string id, std::string projectID, std::string sectionID,
                            std::optional<double> created) {
  ZelCore::TaskDo::Fields fields;
  fields.id = id;
  fields.title = "Task " + id;
  fields.projectID = std::move(projectID);
  fields.sectionID = std::move(sectionID);
  ZelCore::TaskDo value(std::move(fields));
  value.creationDate = created ? std::optional(Platform::Date(*created)) : std::nullopt;
  return value;
}

// A store on disk in a temporary data folder, run on the test loop, with the time pinned.
struct IntentStore {
  // The order of these members matters: the database file lies in `home`, so the folder must exist
  // before `db` is made and outlast it.
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(Platform::ModelContainer(
      SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(home.path() / "default.store")));

  // Titles sort in a locale that orders letters case-insensitively ("C" would order by code).
  IntentStore() {
    loadEnglishStrings();
    // This changes the default of the whole process, not just of this store.
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
  }

  // Drives the loop until `op` ends and returns its result, so a test can use the value on the
  // next line.
  template <class T>
  T await(Platform::Async<T> op) {
    return loop.runToCompletion(Platform::withDependencies(
        [](Platform::DependencyValues& d) { d.set<Platform::DateKey>(Platform::DateGenerator::constant(intentNow)); },
        std::move(op)));
  }
  // Each add waits for its write to end, so a query made afterwards sees the value.
  void add(const ZelCore::Project& value) { await(db->addProject(value)); }
  void add(const ZelCore::ProjectSection& value) { await(db->addSection(value)); }
  void add(const ZelCore::TaskDo& value) { await(db->addTask(value)); }
  std::vector<ZelCore::TaskDo> storedTasks() { return await(db->fetchAllTasks()); }
};

struct IntentStoreTest : testing::Test, IntentStore {};

template <class Entity>
std::vector<std::string> ids(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const auto& entity : entities) out.push_back(entity.id);
  return out;
}

}  // namespace Vorna::Testing
