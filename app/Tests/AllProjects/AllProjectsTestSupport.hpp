/*
 * Gives the all-projects tests a common fixture. The constructor wires one in-memory database, a
 * set of recording clients and the test clock into the process-wide dependency defaults, and
 * install puts the same objects into a test store. The recorders write to one shared call log, so
 * a test can check calls to different services in the order they were made. The seeding helpers
 * fill the database and the shared collections together before a test acts.
 */
#pragma once

// The all-projects board and the area editor under test: a real local store in memory on the
// test loop, recording cloud clients for tasks, projects, sections and areas (each able to fail
// one id's upload or deletion), and the test clock as `continuousClock`, on which warnings clear.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::Testing {

struct FailingAreaCloud final : AreaFirestoreClient {
  std::shared_ptr<CallLog> log;
  // Ids are looked up at the time of the call, so a test can seed first and add an id here later
  // to make the next save fail.
  std::set<std::string> failUploads;
  std::set<std::string> failDeletes;
  Platform::Async<void> uploadArea(ZelCore::Area area) const override {
    // Logged before the failure check, so a refused upload still leaves its entry.
    log->add(fmt::format("areaUpload {}#{}", area.id, area.index));
    if (failUploads.contains(area.id)) throw std::runtime_error("area upload failed");
    co_return;
  }
  Platform::Async<void> deleteArea(std::string id) const override {
    log->add("areaDelete " + id);
    if (failDeletes.contains(id)) throw std::runtime_error("area delete failed");
    co_return;
  }
};

struct AllProjectsTest : Platform::FeatureTest {
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<RecordingTaskCloud> taskCloud = std::make_shared<RecordingTaskCloud>();
  std::shared_ptr<RecordingProjectCloud> projectCloud = std::make_shared<RecordingProjectCloud>();
  std::shared_ptr<RecordingSectionCloud> sectionCloud = std::make_shared<RecordingSectionCloud>();
  std::shared_ptr<FailingAreaCloud> areaCloud = std::make_shared<FailingAreaCloud>();
  std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
  std::shared_ptr<FixedAuth> auth = std::make_shared<FixedAuth>();
  std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
  std::shared_ptr<Platform::WidgetCenter> widgets = std::make_shared<Platform::WidgetCenter>();

  AllProjectsTest() {
    // One log behind these six recorders keeps the order across services; separate logs could not
    // show which call came first.
    taskCloud->log = projectCloud->log = sectionCloud->log = areaCloud->log = storage->log = tracker->log = log;
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    // Board tests call the saving functions and databases directly, with no test store around
    // them, so the process default has to carry these clients too.
    Platform::DependencyValues::setProcessDefault(values);
  }

  // The streak and user clients are made anew on each call and show up only through the shared
  // log. The other clients are the fixture's own members, so failures set on them reach a store
  // that is already running.
  void install(Platform::DependencyValues& values) const {
    values.set<SwiftDataKey>(db);
    auto streakCloud = std::make_shared<RecordingStreakCloud>();
    streakCloud->log = log;
    auto userCloud = std::make_shared<RecordingUserCloud>();
    userCloud->log = log;
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{
        .taskClient = taskCloud,
        .streakClient = streakCloud,
        .userClient = userCloud,
        .projectClient = projectCloud,
        .projectSectionClient = sectionCloud,
        .areaClient = areaCloud,
    }));
    values.set<StorageClientKey>(storage);
    values.set<FirebaseAuthClientKey>(auth);
    values.set<AppTrackerKey>(tracker);
    values.set<Platform::WidgetCenterKey>(widgets);
    values.set<Platform::ContinuousClockKey>(clock);
  }

  template <class T>
  T await(Platform::Async<T> op) {
    // Drives the test loop until op ends, which lets a plain test body use asynchronous calls.
    return loop.runToCompletion(std::move(op));
  }

  static ZelCore::Area makeArea(std::string id, std::int64_t index = 1, std::string title = "") {
    // An empty title is replaced: makeArea("A1") is titled "Area A1". A test that needs an
    // untitled area must clear the title afterwards.
    return ZelCore::Area("0000FF", "", "tray", id, index, true, false, title.empty() ? "Area " + id : title);
  }
  static ZelCore::Project makeProject(std::string id, std::string area = "noArea", std::int64_t index = 0) {
    return ZelCore::Project(std::move(area), false, "FF0000", std::nullopt, "", "folder", id, index, false, false, "",
                            {}, "Project " + id);
  }
  // Stored and in the shared collection, as a loaded store holds them.
  void seedArea(const ZelCore::Area& area) {
    // Goes straight to the database and adds no areaUpload entry, so the log holds just what the
    // test itself causes.
    await(db->addArea(area));
    Platform::Shared(SharedKeys::allAreas).upsert(area);
  }
  void seedProject(const ZelCore::Project& project) {
    await(db->addProject(project));
    Platform::Shared(SharedKeys::allProjects).upsert(project);
  }
  std::optional<ZelCore::Area> storedArea(const std::string& id) { return await(db->fetchArea(id)); }
};

}  // namespace Vorna::Testing
