/*
 * Tests adding a task at two levels: AddTaskIntent performed directly, which returns a typed
 * result or throws, and IntentRunner::run, which turns a request into an answer holding a dialog
 * and entities, or a failure. The fixture seeds the store `db` with an open and a finished project
 * and waits for the asynchronous work. Results are checked in the answer and then in the stored
 * tasks. The last test instead records what a cloud client is asked to upload, which depends on
 * the host the runner is told it has.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Intents/AddTaskIntent.hpp"
#include "app/Sources/Intents/IntentRunner.hpp"
#include "app/Sources/Intents/VornaIntentError.hpp"
#include "app/Tests/Intents/IntentTestSupport.hpp"
#include "platform/Dependencies/WithDependencies.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Platform::IntentRequest;
using Testing::project;

// P-work is a valid target, while P-done exists but is finished, so a refusal can be tested for a
// project that is really in the store.
struct AddTask : Testing::IntentStoreTest {
  AddTask() {
    add(project("P-work", "Work", 0));
    add(project("P-done", "Finished", 1, true));
  }
  // A refused request comes back as `failure` in the answer and is not thrown, unlike with
  // perform() on the intent.
  Platform::IntentAnswer run(IntentRequest request) { return await(IntentRunner::run(std::move(request), db)); }
  // Notes and target stay unset in the request when left out, which is distinct from passing an
  // empty string.
  static IntentRequest adding(std::string title, std::optional<std::string> notes = std::nullopt,
                              std::optional<std::string> target = std::nullopt) {
    IntentRequest request;
    request.verb = IntentRequest::Verb::addTask;
    request.title = std::move(title);
    request.notes = std::move(notes);
    request.project = std::move(target);
    return request;
  }
};

TEST_F(AddTask, StoresTheTrimmedTitleInTheInboxAndAnswersWithTheDialog) {
  AddTaskIntent intent(db);
  // Has blanks at both ends and a line break, all of which must be gone from the dialog, the
  // returned value and the stored task alike.
  intent.taskTitle = "  Call the bank \n";
  const auto result = await(intent.perform());
  EXPECT_EQ(result.dialog, "Task “Call the bank” added.");
  EXPECT_EQ(result.value.title, "Call the bank");
  EXPECT_EQ(result.value.projectName, "Inbox");
  EXPECT_EQ(result.value.sectionName, std::nullopt);

  const auto stored = storedTasks();
  ASSERT_EQ(stored.size(), 1u);
  const auto& task = stored.front();
  EXPECT_EQ(task.id, result.value.id);
  EXPECT_EQ(task.title, "Call the bank");
  EXPECT_EQ(task.notes, "");
  // A task directly in a project carries the project's id as its section id too, which is why no
  // section name is returned. The two before-done ids start out equal to the current ones.
  for (const auto* id : {&task.projectID, &task.sectionID, &task.beforeDoneProjectID, &task.beforeDoneSectionID}) {
    EXPECT_EQ(*id, "inbox");
  }
  EXPECT_EQ(task.creationDate, Testing::intentNow);
  EXPECT_TRUE(task.hadChanges);
  EXPECT_FALSE(task.done);
  EXPECT_EQ(task.isRepeating, false);
  EXPECT_EQ(task.coins, 1);
  EXPECT_EQ(task.priority, 1);
  EXPECT_EQ(task.index, 0);
  // A window of the same process lists it without reading the store again.
  const auto shared = Platform::Shared{SharedKeys::allTasks}.value();
  ASSERT_NE(shared.find(task.id), nullptr);
  EXPECT_EQ(shared.find(task.id)->title, "Call the bank");
}

TEST_F(AddTask, KeepsNotesAsGivenAndFilesIntoAChosenProject) {
  const auto answer = run(adding("Plan", "  bring the papers  ", "P-work"));
  ASSERT_FALSE(answer.failure);
  EXPECT_EQ(answer.dialog, "Task “Plan” added.");
  ASSERT_EQ(answer.entities.size(), 1u);
  // Matches a piece of the serialised entity literally, so the order of the keys and the lack of
  // spaces between them matter.
  EXPECT_NE(answer.entities.front().find(R"("title":"Plan","projectName":"Work","subtitle":"Work")"), std::string::npos)
      << answer.entities.front();
  const auto stored = storedTasks();
  ASSERT_EQ(stored.size(), 1u);
  // Only the title is trimmed; the blanks around the notes are kept.
  EXPECT_EQ(stored.front().notes, "  bring the papers  ");
  for (const auto* id : {&stored.front().projectID, &stored.front().sectionID, &stored.front().beforeDoneProjectID,
                         &stored.front().beforeDoneSectionID}) {
    EXPECT_EQ(*id, "P-work");
  }
}

// Both reasons for refusal must leave the store untouched. A title of blanks, tabs and line breaks
// counts as empty. A target must be the id of an open project: a removed one, a finished one, the
// words "completed" and "deleted", and arbitrary text all give the same code.
TEST_F(AddTask, RefusesABlankTitleAndATargetThatIsNoOpenProjectWritingNothing) {
  struct Case {
    IntentRequest request;
    std::string code;
    std::string description;
  };
  const Case cases[] = {
      {adding(" \n\t "), "emptyTitle", "The title cannot be empty."},
      {adding(""), "emptyTitle", "The title cannot be empty."},
      {adding("Plan", std::nullopt, "P-removed"), "projectNotFound", "The project could not be found."},
      {adding("Plan", std::nullopt, "P-done"), "projectNotFound", "The project could not be found."},
      {adding("Plan", std::nullopt, "completed"), "projectNotFound", "The project could not be found."},
      {adding("Plan", std::nullopt, "deleted"), "projectNotFound", "The project could not be found."},
      {adding("Plan", std::nullopt, "' OR 1=1 --"), "projectNotFound", "The project could not be found."},
  };
  for (const auto& c : cases) {
    const auto answer = run(c.request);
    // Asserts, because the failure is dereferenced on the next lines.
    ASSERT_TRUE(answer.failure) << c.request.line();
    EXPECT_EQ(answer.failure->code, c.code);
    EXPECT_EQ(answer.failure->description, c.description);
  }
  // Checked once after all the cases, so a task written by any of them would show up here.
  EXPECT_TRUE(storedTasks().empty());

  // A project chosen earlier and deleted since is caught by the intent itself.
  AddTaskIntent intent(db);
  intent.taskTitle = "Plan";
  // The entity carries its own copy of the title and look, so it can still be passed in when the
  // store has no such project.
  intent.project = ProjectEntity{"P-removed", "Removed", "54CE44", "folder"};
  try {
    await(intent.perform());
    // Reached only if perform() returns normally, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const VornaIntentError& error) {
    EXPECT_EQ(error.code(), VornaIntentError::Code::projectNotFound);
  }
  EXPECT_TRUE(storedTasks().empty());
}

// Notes the title of each uploaded task. uploadTask is const in the interface, so the list has to
// be mutable. Fetching finds nothing and deleting does nothing.
struct RecordingTaskCloud final : TaskFirestoreClient {
  mutable std::vector<std::string> uploaded;
  Platform::Async<void> uploadTask(ZelCore::TaskDo task) const override {
    uploaded.push_back(task.title);
    co_return;
  }
  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> deleteTask(std::string) const override { co_return; }
};

// Asked of the running program, the added task is uploaded at once; a process of its own leaves
// it to the program's next pull.
TEST_F(AddTask, TheRunningProgramUploadsTheAddedTaskAtOnce) {
  const auto cloud = std::make_shared<RecordingTaskCloud>();
  // Takes the operation before it is awaited, so that it runs with the recording client in place
  // of the usual one.
  const auto withCloud = [&](Platform::Async<Platform::IntentAnswer> op) {
    return await(Platform::withDependencies(
        [&](Platform::DependencyValues& d) {
          d.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{.taskClient = cloud}));
        },
        std::move(op)));
  };
  ASSERT_FALSE(withCloud(IntentRunner::run(adding("From a shell"), db)).failure);
  // Without a host argument the task is added but not uploaded.
  EXPECT_TRUE(cloud->uploaded.empty());
  ASSERT_FALSE(withCloud(IntentRunner::run(adding("Sent to the program"), db, IntentRunner::Host::runningProgram)).failure);
  // Expects just the second title, so the run as the program uploads its own task and does not
  // also send the one added before it.
  EXPECT_EQ(cloud->uploaded, std::vector<std::string>{"Sent to the program"});
}

}  // namespace
}  // namespace Vorna
