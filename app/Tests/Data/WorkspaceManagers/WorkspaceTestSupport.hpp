/*
 * Sets up tests of the workspace stores so that cloud traffic can be read back as plain text. The
 * fake clients reach no server: they append a line to a call log and then answer, or throw where a
 * test asked for a failure. The fixture gives them one shared log and installs them, with a test
 * clock, as the process-wide dependency defaults, so code that takes its clients from there is
 * recorded in call order. A test then runs an operation and compares the logged lines and the
 * stored records.
 */
#pragma once

// The task store's fixture with recording cloud clients for every kind of record, so that the
// workspace stores' calls land in the same ordered log as the task store's.

#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"

#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"

namespace Vorna::Testing {

// A store in memory whose schema lacks the projects, so every step that reaches them fails.
inline std::shared_ptr<ModelActorDatabase> storeWithoutProjects() {
  // Copies the regular schema entity by entity, leaving out the one that carries SDProject's name,
  // so the other kinds stay available and a failure points to the step that touches projects.
  const auto schema = SDSchemaV1::schema();
  std::vector<Platform::EntitySchema> kinds;
  for (const auto& entity : schema.entities) {
    if (entity.name != SDProject::entitySchema().name) kinds.push_back(entity);
  }
  return std::make_shared<ModelActorDatabase>(Platform::ModelContainer(
      Platform::Schema{SDSchemaV1::versionIdentifier(), kinds}, Platform::ModelConfiguration::inMemory()));
}

// The log is null until it is assigned, and each method writes to it first, so a client used
// outside the fixture needs its log set before the first call.
struct RecordingProjectCloud final : ProjectFirestoreClient {
  std::shared_ptr<CallLog> log;
  // Ids the cloud claims to have; a look-up of another id answers with nothing.
  std::set<std::string> held;
  // Ids whose upload throws. The attempt is logged first, so a failed upload still shows in the
  // log.
  std::set<std::string> failUploads;
  // Runs at each look-up before it answers, so a test can change the store in the middle of an
  // operation.
  std::function<Platform::Async<void>(std::string id)> beforeAnswer;
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const override {
    log->add("projectFetch " + id);
    if (beforeAnswer) {
      auto interfering = beforeAnswer(id);
      co_await std::move(interfering);
    }
    // Read after beforeAnswer has finished, so a hook that edits held changes this very answer.
    if (!held.contains(id)) co_return std::nullopt;
    // Apart from the id this is a blank project: empty area and title, index 0.
    co_return ZelCore::Project("", false, "", std::nullopt, "", "", id, 0, false, false, "", {}, "");
  }
  Platform::Async<void> uploadProject(ZelCore::Project project) const override {
    log->add(fmt::format("projectUpload {}#{}", project.id, project.index));
    if (failUploads.contains(project.id)) throw std::runtime_error("project upload failed");
    co_return;
  }
  Platform::Async<void> deleteProject(std::string id) const override {
    log->add("projectDelete " + id);
    co_return;
  }
};

struct RecordingSectionCloud final : ProjectSectionFirestoreClient {
  std::shared_ptr<CallLog> log;
  Platform::Async<void> uploadSection(ZelCore::ProjectSection section) const override {
    // A full upload and an index-only one are logged with different words, so for section S1 at
    // index 2 a test can tell "sectionUpload S1#2" from "sectionIndex S1#2".
    log->add(fmt::format("sectionUpload {}#{}", section.id, section.index));
    co_return;
  }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    log->add(fmt::format("sectionIndex {}#{}", id, index));
    co_return;
  }
  Platform::Async<void> deleteSection(std::string id) const override {
    log->add("sectionDelete " + id);
    co_return;
  }
};

struct RecordingAreaCloud final : AreaFirestoreClient {
  std::shared_ptr<CallLog> log;
  Platform::Async<void> uploadArea(ZelCore::Area area) const override {
    log->add(fmt::format("areaUpload {}#{}", area.id, area.index));
    co_return;
  }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    log->add(fmt::format("areaIndex {}#{}", id, index));
    co_return;
  }
  Platform::Async<void> deleteArea(std::string id) const override {
    log->add("areaDelete " + id);
    co_return;
  }
};

struct RecordingTagsCloud final : TagsFirestoreClient {
  std::shared_ptr<CallLog> log;
  Platform::Async<void> uploadTag(ZelCore::UserTag tag) const override {
    log->add("tagUpload " + tag.id);
    co_return;
  }
  Platform::Async<void> deleteTag(std::string id) const override {
    log->add("tagDelete " + id);
    co_return;
  }
};

struct RecordingDayCloud final : StreakFirestoreClient {
  std::shared_ptr<CallLog> log;
  Platform::Async<void> uploadStreak(Streak streak) const override {
    log->add(fmt::format("uploadStreak {}/{}", streak.currentCount, streak.bestCount));
    co_return;
  }
  Platform::Async<void> uploadDailyProgress(DailyProgress progress) const override {
    log->add(fmt::format("uploadProgress {}", progress.tasksCompleted));
    co_return;
  }
  Platform::Async<void> deleteDailyProgresses(Platform::Date dayStart) const override {
    log->add(fmt::format("deleteProgress {}", dayStart.timeIntervalSinceReferenceDate()));
    co_return;
  }
};

struct RecordingUsers final : UserInfoFirestoreClient {
  std::shared_ptr<CallLog> log;
  bool fail = false;
  Platform::Async<void> uploadUserInfo(UserInfo info) const override {
    // A missing count is logged as -1, which keeps it apart from a real 0.
    log->add(fmt::format("uploadUser {}", info.completedTasks.value_or(-1)));
    if (fail) throw std::runtime_error("user upload failed");
    co_return;
  }
};

// Holds the clients by their recording types, so a test can still set held, failUploads or fail
// after construction: the installed defaults share these same objects.
struct WorkspaceFixture : TaskStoreFixture {
  std::shared_ptr<RecordingProjectCloud> projectCloud = std::make_shared<RecordingProjectCloud>();
  std::shared_ptr<RecordingSectionCloud> sectionCloud = std::make_shared<RecordingSectionCloud>();
  std::shared_ptr<RecordingAreaCloud> areaCloud = std::make_shared<RecordingAreaCloud>();
  std::shared_ptr<RecordingTagsCloud> tagsCloud = std::make_shared<RecordingTagsCloud>();
  std::shared_ptr<RecordingDayCloud> dayCloud = std::make_shared<RecordingDayCloud>();
  std::shared_ptr<RecordingUsers> userCloud = std::make_shared<RecordingUsers>();
  // The databases are constructed before the constructor's body runs, so the defaults set there
  // are not yet in place at that moment.
  ProjectDatabase projects;
  SectionDatabase sections;
  AreaDatabase areas;
  TagDatabase tags;
  StreakDatabase streaks;
  UserDatabase users;
  // The warning banner's clearing timer runs on it.
  std::shared_ptr<Platform::TestClock> continuousClock = std::make_shared<Platform::TestClock>();

  WorkspaceFixture() {
    projectCloud->log = sectionCloud->log = areaCloud->log = tagsCloud->log = dayCloud->log = userCloud->log = log;
    // A copy of the current defaults: other dependencies keep their values, and nothing changes
    // for the process until setProcessDefault writes it back.
    auto values = Platform::DependencyValues::processDefault();
    // The clients form one dependency value that is replaced as a whole, so taskCloud has to be
    // listed again beside the new ones.
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{
        .taskClient = taskCloud,
        .streakClient = dayCloud,
        .userClient = userCloud,
        .projectClient = projectCloud,
        .projectSectionClient = sectionCloud,
        .areaClient = areaCloud,
        .tagsClient = tagsCloud,
    }));
    values.set<Platform::ContinuousClockKey>(continuousClock);
    Platform::DependencyValues::setProcessDefault(values);
  }

  // The stored record's own upload flag (the converted values do not carry it reliably).
  template <class Record>
  bool storedFlag(std::string id) {
    // The record must exist: front() is taken without a check for an empty result.
    return await(db->run([id](Platform::ModelContext& c) {
      return c.fetch(Platform::FetchDescriptor<Record>(Platform::Property("id") == id)).front().hadChanges;
    }));
  }

  // The title follows the id: makeProject("P1") is "Project P1" in area "A" at index 0.
  static ZelCore::Project makeProject(std::string id, std::string area = "A", std::int64_t index = 0) {
    return ZelCore::Project(std::move(area), false, "FF0000", std::nullopt, "", "folder", id, index, false, false,
                            "", {}, "Project " + id);
  }
  static ZelCore::ProjectSection makeSection(std::string id, std::string project, std::int64_t index = 0) {
    return ZelCore::ProjectSection("00FF00", false, id, index, false, std::move(project), "Section " + id);
  }
  static ZelCore::Area makeArea(std::string id, std::int64_t index = 1) {
    return ZelCore::Area("0000FF", "", "tray", id, index, true, false, "Area " + id);
  }
  // Ids of a shared collection in its order.
  template <class Key>
  static std::string idsOf(const Key& key) {
    // Ids are joined by single spaces, as in "P1 P2", and an empty collection gives an empty text.
    std::string text;
    for (const auto& element : Platform::Shared(key).value()) text += (text.empty() ? "" : " ") + element.id;
    return text;
  }
};

}  // namespace Vorna::Testing
