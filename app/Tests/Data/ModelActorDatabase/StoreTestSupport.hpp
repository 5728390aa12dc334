/*
 * Builds sample tasks, projects and in-memory containers, and gives tests a fixture that runs the
 * database's coroutines to completion from plain synchronous test bodies. A test hands an
 * operation to await, which drives the fixture's loop until the result is there; the other helpers
 * go through it as well. The home, the loop and the database are built in the order they are
 * declared and destroyed in reverse, so that order must stay.
 */
#pragma once

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/SharedTesting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Vorna::Testing {

inline ZelCore::TaskDo makeTask(std::string id, std::string list = "inbox", std::int64_t index = 0) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  // The same name serves as project and section, so a task made with the defaults has "inbox" for
  // both.
  fields.projectID = list;
  fields.sectionID = list;
  fields.index = index;
  // Reads fields.id because id itself was moved from above.
  fields.title = "Task " + fields.id;
  fields.creationDate = Platform::Date(700000000.0);
  return ZelCore::TaskDo(std::move(fields));
}

inline ZelCore::Project makeProject(std::string id, std::int64_t index = 0) {
  return ZelCore::Project("", false, "3E95FF", std::nullopt, "", "folder", id, index, false, false, "",
                          {}, "Project " + id);
}

inline Platform::ModelContainer memoryContainer(bool allowsSave = true) {
  auto configuration = Platform::ModelConfiguration::inMemory();
  configuration.allowsSave = allowsSave;
  return Platform::ModelContainer(SDSchemaV1::schema(), configuration);
}

// A store in memory on the test loop (made after the loop, so its strand runs there), with fresh
// shared keys.
struct StoreFixture : testing::Test {
  Platform::SharedTesting::TemporaryHome temporaryHome;
  Platform::TestMainLoop loop;
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(memoryContainer());

  template <class T>
  T await(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
  bool pending() {
    return await(db->run([](Platform::ModelContext& context) { return context.hasChanges(); }));
  }
  void rollback() {
    await(db->run([](Platform::ModelContext& context) { context.rollback(); }));
  }
  std::vector<std::string> storedTaskIDs() {
    std::vector<std::string> ids;
    for (const auto& task : await(db->fetchAllTasks())) ids.push_back(task.id);
    // Sorted, so that expectations need not know the fetch order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

}  // namespace Vorna::Testing
