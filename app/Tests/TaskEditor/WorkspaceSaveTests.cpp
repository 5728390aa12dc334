/*
 * Saves project and area edits with cloud clients that do nothing and checks how edits of one
 * record merge. Each change names only the fields it sets and is saved with the time of its
 * action; for every field the latest action wins, even if its save ran first. Results are read
 * from the database and from the shared lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace {

using Vorna::AreaChange;
using Vorna::ProjectChange;

// The writes finish at once and keep nothing, so no value the test reads back can have come from
// this client.
struct QuietProjectCloud final : Vorna::ProjectFirestoreClient {
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> uploadProject(ZelCore::Project) const override { co_return; }
  Platform::Async<void> deleteProject(std::string) const override { co_return; }
};

struct QuietAreaCloud final : Vorna::AreaFirestoreClient {
  Platform::Async<void> uploadArea(ZelCore::Area) const override { co_return; }
  Platform::Async<void> deleteArea(std::string) const override { co_return; }
};

// The project and area editors save through the same field-by-field mechanism as the task editor.
struct WorkspaceSaves : Vorna::Testing::TaskEditorTest {
  // The base fixture is constructed first, so its taskCloud already exists here. Starting from the
  // current process defaults replaces the Firestore client and keeps the other dependencies.
  WorkspaceSaves() {
    auto values = Platform::DependencyValues::processDefault();
    Vorna::FirestoreClient facade{.taskClient = taskCloud};
    facade.projectClient = std::make_shared<QuietProjectCloud>();
    facade.areaClient = std::make_shared<QuietAreaCloud>();
    values.set<Vorna::FirestoreClientKey>(std::make_shared<const Vorna::FirestoreClient>(facade));
    Platform::DependencyValues::setProcessDefault(values);
  }
};

TEST_F(WorkspaceSaves, ProjectsAndAreasKeepFieldsNotNamedAndTheLastActionsValue) {
  loop.runToCompletion(db->addProject(
      ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false, "plan", {}, "Home")));
  loop.runToCompletion(db->addArea(ZelCore::Area("00FF00", "", "house", "A1", 0, true, false, "Life")));
  const Vorna::ProjectDatabase projects;
  const Vorna::AreaDatabase areas;

  // The later action, at now + 2 s, is saved first on purpose; the one at now + 1 s arrives after
  // it.
  ProjectChange later;
  later.title = "Garden";
  loop.runToCompletion(projects.modifyProject("P1", later, now.addingTimeInterval(2)));
  ProjectChange earlier;
  earlier.title = "Gard";
  earlier.color = "0000FF";
  loop.runToCompletion(projects.modifyProject("P1", earlier, now.addingTimeInterval(1)));
  const auto project = loop.runToCompletion(db->fetchProject("P1"));
  ASSERT_TRUE(project);
  EXPECT_EQ(project->title, "Garden");  // the earlier action's title came too late
  EXPECT_EQ(project->color, "0000FF");  // its colour was the last one set
  EXPECT_EQ(project->notes, "plan");
  // The shared list has to show the merged title too, not just the database.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allProjects).value().find("P1")->title, "Garden");
  // Neither the inbox nor an id that was never added can be edited; both give nullopt.
  EXPECT_EQ(loop.runToCompletion(projects.modifyProject("inbox", later, now)), std::nullopt);
  EXPECT_EQ(loop.runToCompletion(projects.modifyProject("nobody", later, now)), std::nullopt);

  AreaChange icon;
  icon.icon = "leaf";
  const auto area = loop.runToCompletion(areas.modifyArea("A1", icon, now));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->icon, "leaf");
  // The change left the title unset, which means keep it, not clear it.
  EXPECT_EQ(area->title, "Life");
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allAreas).value().find("A1")->icon, "leaf");
  EXPECT_EQ(loop.runToCompletion(areas.modifyArea("nobody", icon, now)), std::nullopt);
}

}  // namespace
