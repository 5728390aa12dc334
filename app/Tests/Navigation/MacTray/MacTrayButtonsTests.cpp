/*
 * Runs the operations behind the tray's buttons directly, without building a widget, and checks
 * what they ask of the store and what they leave behind in shared state. The fixture installs a
 * fake store, a clock and a fixed date as the process-wide dependencies, then puts the earlier
 * ones back. A test sets the failure the fake should report, runs the operation to its end on a
 * test main loop, and reads the fake's log, the shared warning and the shared selection.
 */
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Navigation/MacTray/HighlightEditor.hpp"
#include "app/Sources/Navigation/MacTray/MacProjectTray.hpp"
#include "app/Tests/Navigation/MacTray/TrayFakes.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {
namespace {

// The adds, moves and deletes behind the project tray's and the highlight editor's buttons, on the
// stand-in stores.
struct TrayButtons : testing::Test {
  // First member, so that the shared values the tests read and write belong to this temporary home
  // for the fixture's whole life.
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<FakeTasks> fake = std::make_shared<FakeTasks>();
  // The warning's clearing waits on this clock, which the tests never move.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  // Initialised before the constructor's body runs, so it holds the defaults from before the test
  // replaced them.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();

  TrayButtons() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<MacTrayStoreKey>(fakeStore(fake));
    values.set<Platform::ContinuousClockKey>(clock);
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(Platform::Date(700'000'000)));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The default is process-wide: left in place, this fixture's fake store and clock would leak
  // into later tests.
  ~TrayButtons() override { Platform::DependencyValues::setProcessDefault(previous); }

  // Returns after the operation has ended, so the checks that follow need no waiting.
  void run(Platform::Async<void> op) { loop.runToCompletion(std::move(op)); }
  // The title of the warning now on show, or nothing. It is read afresh on each call, so it
  // reflects the last operation.
  static std::optional<std::string> warning() {
    const auto w = Platform::Shared(SharedKeys::warning).value();
    return w ? std::optional(w->title) : std::nullopt;
  }
};

// Taken from the error itself, so the test expects the error's own text and does not repeat its
// wording.
const std::string limitMessage = WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached).what();

TEST_F(TrayButtons, TheProjectTrayOffersWhatTheListTakes) {
  struct Row {
    std::string project;
    bool task;
    bool section;
  };
  // The inbox takes tasks but no sections, an ordinary project takes both, and the completed and
  // deleted lists take neither.
  const Row rows[] = {{"inbox", true, false}, {"P1", true, true}, {"completed", false, false}, {"deleted", false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.project);
    EXPECT_EQ(MacProjectTray::offersNewTask(row.project), row.task);
    EXPECT_EQ(MacProjectTray::offersNewSection(row.project), row.section);
  }
}

TEST_F(TrayButtons, NewTaskAddsAnEmptyTaskToTheProjectAndSelectsIt) {
  struct Row {
    const char* name;
    Failure failure;
    std::optional<std::string> warning;
  };
  const Row rows[] = {
      {"added", Failure::none, std::nullopt},
      {"a store error", Failure::storeError, "Error creating task"},
      {"the project is full", Failure::taskLimit, limitMessage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one home, so a warning or selection left by the row before would be mistaken
    // for this row's result.
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
    fake->failure = row.failure;
    fake->log->added.clear();
    run(MacProjectTray::addTaskToProject("P1"));
    const auto calls = fake->log->take();
    ASSERT_EQ(calls.size(), 1u);
    // The id in the middle is made by the operation, so the call is matched by its two ends; the
    // id itself is checked against the selection below.
    EXPECT_THAT(calls[0], testing::StartsWith("Add Task "));
    EXPECT_THAT(calls[0], testing::EndsWith(" to P1"));
    EXPECT_EQ(warning(), row.warning);
    // After either failure the selection must stay empty, since the task it would name was not
    // added. The store was asked all the same, as the logged call shows.
    if (row.failure != Failure::none) {
      EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
      continue;
    }
    const auto& task = fake->log->added.at(0);
    EXPECT_EQ(task.projectID, "P1");
    // A task added to the project without a section carries the project's id as its section id.
    EXPECT_EQ(task.sectionID, "P1");
    EXPECT_EQ(task.beforeDoneProjectID, "P1");
    EXPECT_EQ(task.startDate, std::nullopt);
    EXPECT_TRUE(task.title.empty());
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), task.id);
  }
}

TEST_F(TrayButtons, NewSectionAsksTheSectionStoreAndShowsItsOwnTitleOnAnyFailure) {
  for (const auto failure : {Failure::none, Failure::storeError, Failure::taskLimit}) {
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    fake->sectionFailure = failure;
    run(MacProjectTray::addSectionToProject("P1"));
    EXPECT_EQ(fake->log->take(), std::vector<std::string>{"createSection P1"});
    // Unlike a new task, a section that hits a limit shows the same general title as a store
    // error, not the limit's own message.
    EXPECT_EQ(warning(), failure == Failure::none ? std::nullopt : std::optional<std::string>("Error creating section"));
  }
}

TEST_F(TrayButtons, MoveHandsTheWholeHighlightToTheStoreAndShowsAFailure) {
  Platform::Shared(SharedKeys::highlightedTasks).set({"T1", "T2"});
  run(HighlightEditor::moveHighlightedTasks("inbox"));
  EXPECT_EQ(fake->log->take(), std::vector<std::string>{"Move Tasks T1,T2 to inbox"});
  EXPECT_EQ(warning(), std::nullopt);
  // Moved tasks still exist under the same ids, so the highlight is kept.
  EXPECT_EQ(Platform::Shared(SharedKeys::highlightedTasks).value(), (std::vector<std::string>{"T1", "T2"}));

  const Platform::LogRecorder log;
  fake->failure = Failure::storeError;
  run(HighlightEditor::moveHighlightedTasks("P1"));
  EXPECT_EQ(warning(), "Error moving tasks");
  const auto entries = log.entries("MacTray");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "Failed to move highlighted tasks: <private>");
}

TEST_F(TrayButtons, DeleteClearsTheHighlightOnlyWhenItSucceeded) {
  Platform::Shared(SharedKeys::highlightedTasks).set({"T1", "T2"});
  fake->failure = Failure::storeError;
  const Platform::LogRecorder log;
  run(HighlightEditor::deleteHighlightedTasks());
  EXPECT_EQ(fake->log->take(), std::vector<std::string>{"Delete Tasks T1,T2"});
  EXPECT_EQ(warning(), "Error deleting tasks");
  EXPECT_EQ(log.entries("MacTray").size(), 1u);
  // The failed delete leaves the highlight as it was, so the same tasks can be deleted again, as
  // the next step does.
  EXPECT_EQ(Platform::Shared(SharedKeys::highlightedTasks).value(), (std::vector<std::string>{"T1", "T2"}));

  fake->failure = Failure::none;
  run(HighlightEditor::deleteHighlightedTasks());
  EXPECT_EQ(fake->log->take(), std::vector<std::string>{"Delete Tasks T1,T2"});
  // The ids now name deleted tasks: a second Delete would remove them for good.
  EXPECT_TRUE(Platform::Shared(SharedKeys::highlightedTasks).value().empty());
}

TEST_F(TrayButtons, TheCountSaysTaskOrTasks) {
  EXPECT_EQ(HighlightEditor::countLabel(1).localizedText(), "1 task selected");
  EXPECT_EQ(HighlightEditor::countLabel(2).localizedText(), "2 tasks selected");
  // Zero takes the plural form; 1 is the one count here with the singular.
  EXPECT_EQ(HighlightEditor::countLabel(0).localizedText(), "0 tasks selected");
}

}  // namespace
}  // namespace Vorna::Testing
