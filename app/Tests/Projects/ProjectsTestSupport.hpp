/*
 * Builds the fixture that project tests run on by laying project doubles over those of the task
 * editor. The doubles are installed twice: into the process defaults when the fixture is
 * constructed, and into each store made by storeOf. Both routes go through installProjects and
 * share the one project store and section cloud the fixture holds, so a delay queued or a failure
 * named in a test body also reaches features that are already running. Seeding writes to the local
 * store and to the shared keys, and the stored helpers read the local store back.
 */
#pragma once

// The project page, section and editor features under test: the task editor's fixture (a real
// task store over an in-memory local store, recording clouds, Berlin time with a "now" the test
// moves), quiet project, section and area clouds, and a project store whose reads and writes a
// test can hold back on the test clock or fail.

#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "platform/Concurrency/Clock.hpp"

namespace Vorna::Testing {

struct QuietProjectCloud final : ProjectFirestoreClient {
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> uploadProject(ZelCore::Project) const override { co_return; }
  Platform::Async<void> deleteProject(std::string) const override { co_return; }
};

struct QuietSectionCloud final : ProjectSectionFirestoreClient {
  // The client's methods are const, so the set sits behind a pointer: a test can add or remove ids
  // at any time and the next call sees it. A listed id fails both upload and delete.
  std::shared_ptr<std::set<std::string>> failing = std::make_shared<std::set<std::string>>();  // section ids
  Platform::Async<void> uploadSection(ZelCore::ProjectSection section) const override {
    if (failing->contains(section.id)) throw std::runtime_error("upload failed");
    co_return;
  }
  Platform::Async<void> deleteSection(std::string id) const override {
    if (failing->contains(id)) throw std::runtime_error("delete failed");
    co_return;
  }
};

struct QuietAreaCloud final : AreaFirestoreClient {
  Platform::Async<void> uploadArea(ZelCore::Area) const override { co_return; }
  Platform::Async<void> deleteArea(std::string) const override { co_return; }
};

// The real project store, except that a test can hold each read or save back for a while on the
// test clock (first queued delay first) and make operations fail by name.
struct HeldProjects final : ProjectDatabase {
  // Each queue is used up one entry per call. With saveDelays holding 200 ms and 100 ms, the first
  // save waits 200 ms and the second 100 ms, so two saves begun together finish their waits in
  // reverse order.
  std::shared_ptr<std::deque<Platform::Duration>> readDelays = std::make_shared<std::deque<Platform::Duration>>();
  std::shared_ptr<std::deque<Platform::Duration>> saveDelays = std::make_shared<std::deque<Platform::Duration>>();
  // "fetch", "modify", "complete", "uncomplete", "delete".
  std::shared_ptr<std::set<std::string>> failing = std::make_shared<std::set<std::string>>();

  // Takes the queue by value so that the coroutine shares ownership of it for as long as it
  // sleeps. An empty queue returns at once without asking for the clock.
  static Platform::Async<void> hold(std::shared_ptr<std::deque<Platform::Duration>> delays) {
    if (delays->empty()) co_return;
    const auto delay = delays->front();
    // The entry goes before the sleep: a second call that arrives during the wait must get the
    // next delay, not this one again.
    delays->pop_front();
    auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
    auto waiting = clock->sleep(delay);
    co_await std::move(waiting);
  }
  // Throws for a name in failing, for example "modify failed". Each override calls it before the
  // real operation, so a call made to fail does not touch the store.
  void check(const char* op) const {
    if (failing->contains(op)) throw std::runtime_error(std::string(op) + " failed");
  }
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const override {
    auto holding = hold(readDelays);
    co_await std::move(holding);
    // Looked up after the wait, so a test can still decide during the hold whether this read
    // fails.
    check("fetch");
    auto reading = ProjectDatabase::fetchProject(std::move(id));
    co_return co_await std::move(reading);
  }
  Platform::Async<std::optional<ZelCore::Project>> modifyProject(std::string id, ProjectChange change,
                                                                 Platform::Date moment) const override {
    auto holding = hold(saveDelays);
    co_await std::move(holding);
    check("modify");
    auto saving = ProjectDatabase::modifyProject(std::move(id), std::move(change), moment);
    co_return co_await std::move(saving);
  }
  // Completing, uncompleting and deleting take no delay from either queue: a test can make them
  // fail but not hold them.
  Platform::Async<void> completeProject(std::string id) const override {
    check("complete");
    auto doing = ProjectDatabase::completeProject(std::move(id));
    co_await std::move(doing);
  }
  Platform::Async<void> uncompleteProject(std::string id) const override {
    check("uncomplete");
    auto doing = ProjectDatabase::uncompleteProject(std::move(id));
    co_await std::move(doing);
  }
  Platform::Async<void> deleteProject(std::string id) const override {
    check("delete");
    auto doing = ProjectDatabase::deleteProject(std::move(id));
    co_await std::move(doing);
  }
};

struct ProjectsTest : TaskEditorTest {
  std::shared_ptr<HeldProjects> projects = std::make_shared<HeldProjects>();
  std::shared_ptr<QuietSectionCloud> sectionCloud = std::make_shared<QuietSectionCloud>();

  ProjectsTest() {
    // Starts from the defaults as the base constructor left them and writes them back, so code
    // that runs outside a test store finds these doubles too.
    auto values = Platform::DependencyValues::processDefault();
    installProjects(values);
    Platform::DependencyValues::setProcessDefault(values);
  }

  void installProjects(Platform::DependencyValues& values) const {
    // The base values come first because the two keys set below must win over whatever was put
    // there.
    TaskEditorTest::install(values);
    FirestoreClient facade{.taskClient = taskCloud};
    auto streakCloud = std::make_shared<RecordingStreakCloud>();
    streakCloud->log = log;
    auto userCloud = std::make_shared<RecordingUserCloud>();
    userCloud->log = log;
    facade.streakClient = streakCloud;
    facade.userClient = userCloud;
    facade.projectClient = std::make_shared<QuietProjectCloud>();
    facade.projectSectionClient = sectionCloud;
    facade.areaClient = std::make_shared<QuietAreaCloud>();
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(facade));
    DataManager data = DataManager::live();
    data.projectDB = projects;
    values.set<DataManagerKey>(data);
  }

  template <class F>
  Platform::TestStore<F> storeOf(typename F::State state) {
    return testStore<F>(std::move(state), [this](Platform::DependencyValues& deps) { installProjects(deps); });
  }

  static ZelCore::Project makeProject(std::string id, std::string title = "Garden", bool completed = false) {
    return ZelCore::Project("", false, "3E95FF", std::nullopt, "", "house.fill", id, 0, completed, false, "notes", {},
                            std::move(title));
  }
  static ZelCore::ProjectSection makeSection(std::string id, std::string projectID, std::int64_t index,
                                             std::string title = "S") {
    return ZelCore::ProjectSection("", false, std::move(id), index, false, std::move(projectID), std::move(title));
  }
  static ZelCore::TaskDo taskIn(std::string id, std::string project, std::string section, std::int64_t index) {
    ZelCore::TaskDo task = makeTask(std::move(id));
    // The right-hand assignment runs first: beforeDoneProjectID takes the moved string and
    // projectID copies it, so both name the same project. The section ids below work likewise.
    task.projectID = task.beforeDoneProjectID = std::move(project);
    task.sectionID = task.beforeDoneSectionID = std::move(section);
    task.index = index;
    // Reads task.id because id was moved from above; "T1" gives "Task T1".
    task.title = "Task " + task.id;
    return task;
  }

  // Stored and published, as a loaded store holds them.
  void seedProject(const ZelCore::Project& project) {
    loop.runToCompletion(db->addProject(project));
    Platform::Shared(SharedKeys::allProjects).upsert(project);
  }
  void seedSection(const ZelCore::ProjectSection& section) {
    loop.runToCompletion(db->addSection(section));
    Platform::Shared(SharedKeys::allSections).upsert(section);
  }
  std::optional<ZelCore::Project> storedProject(const std::string& id) {
    // Asks db rather than projects, so a check neither uses up a queued delay nor trips over a
    // failing "fetch".
    return loop.runToCompletion(db->fetchProject(id));
  }
  std::optional<ZelCore::ProjectSection> storedSection(const std::string& id) {
    return loop.runToCompletion(db->fetchSection(id));
  }
  static std::optional<std::string> warningTitle() {
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    return warning ? std::optional(warning->title) : std::nullopt;
  }
};

}  // namespace Vorna::Testing
