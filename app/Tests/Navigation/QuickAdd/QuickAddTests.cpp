/*
 * Checks quick add in two parts: the decision whether an add comes too soon after the last one,
 * and the add itself against the fixture's store. Both run through a table of cases. For the add,
 * the listed projects and the stored ones are set up separately, so a project can be missing from
 * either. Every case then compares the result with the store, the selection, the tracker's log,
 * the warning and the error log, which have to agree.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Navigation/QuickAdd.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna {
namespace {

using Platform::Date;

TEST(QuickAdd, AdmitsOneAddPerSecond) {
  struct Case {
    const char* name;
    std::optional<double> last;
    double now;
    bool admitted;
  };
  // The limit is inclusive: after an add at 100, 100.999 is refused and 101 admitted. A time
  // before the last add, such as 40, is admitted too, so a clock set back does not block adds
  // until it catches up.
  const Case cases[] = {
      {"the first", std::nullopt, 100, true},
      {"at once after", 100, 100, false},
      {"just under a second after", 100, 100.999, false},
      {"a second after", 100, 101, true},
      {"later", 100, 160, true},
      {"the clock set back", 100, 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto last = c.last ? std::optional(Date(*c.last)) : std::nullopt;
    EXPECT_EQ(QuickAdd::admits(last, Date(c.now)), c.admitted);
  }
}

struct QuickAddPerform : Testing::TaskStoreFixture {
  std::shared_ptr<const TaskDatabase> store = std::make_shared<TaskDatabase>();
  std::shared_ptr<Testing::RecordingTracker> tracker = std::make_shared<Testing::RecordingTracker>();

  // The warning's clearing waits on this clock, which the test never moves.
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();

  // The tracker writes into the fixture's log, so one take() covers both. The defaults are read,
  // changed in one key and set again, which keeps the other dependencies as they were.
  QuickAddPerform() {
    tracker->log = log;
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::ContinuousClockKey>(clock);
    Platform::DependencyValues::setProcessDefault(values);
  }

  static ZelCore::TaskDo emptyTask(std::string id, std::string projectID) {
    ZelCore::TaskDo::Fields fields;
    fields.id = std::move(id);
    fields.projectID = projectID;
    fields.sectionID = projectID;
    fields.creationDate = Date(700'000'000);
    return ZelCore::TaskDo(std::move(fields));
  }
};

TEST_F(QuickAddPerform, AddsOnlyIntoTheInboxOrALiveProjectAndShowsWhatFailed) {
  // Puts P alone in the store; the shared list below names more projects than that.
  seedProject("P");
  Platform::IdentifiedArray<ZelCore::Project> projects;
  for (const auto* id : {"inbox", "completed", "deleted"}) projects.append(ZelCore::Project::makeBaseProject(id));
  // Ghost passes a check against the list and fails later, at the store, so it takes a different
  // failure path from an unknown id.
  for (const auto* id : {"P", "Ghost"}) {  // "Ghost" is listed but not stored
    projects.append(ZelCore::Project("", false, "", std::nullopt, "", "", id, 0, false, false, "", {}, id));
  }
  Platform::Shared(SharedKeys::allProjects).set(projects);

  struct Case {
    const char* name;
    const char* projectID;
    bool added;
    // Compared even when empty: for Ghost the warning must appear without a description.
    std::optional<std::string> description;  // of the warning "Error creating task"
  };
  const Case cases[] = {
      {"the inbox", "inbox", true, {}},
      {"a stored project", "P", true, {}},
      {"the completed list", "completed", false, "Project not found."},
      {"the deleted list", "deleted", false, "Project not found."},
      {"an unknown project", "nope", false, "Project not found."},
      {"a letter-case variant of the inbox", "Inbox", false, "Project not found."},
      {"a listed project the store does not hold", "Ghost", false, std::nullopt},
  };
  // Gives T1 to T7, so a task stored by an earlier case cannot satisfy a later check.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "T" + std::to_string(++n);
    // Shared values outlive a pass of the loop. Without these resets the selection of T2 would
    // still be there when the completed list is tried.
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
    // Drops what the seeding and the previous case logged.
    log->take();
    // Made anew for every case, so the count of one failure below covers this case alone.
    Platform::LogRecorder recorder;

    EXPECT_EQ(await(QuickAdd::perform(store, tracker, emptyTask(id, c.projectID),
                                      AppTracker::Event::taskCompleted)),
              c.added);

    const auto warning = Platform::Shared(SharedKeys::warning).value();
    const auto failures = recorder.entries("QuickAdd");
    if (c.added) {
      EXPECT_TRUE(stored(id));
      EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), id);
      EXPECT_THAT(log->take(), ::testing::Contains("track Task Completed"));
      EXPECT_FALSE(warning);
      EXPECT_TRUE(failures.empty());
      continue;
    }
    EXPECT_FALSE(stored(id));
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
    // Matches on the prefix, so a refused add may not track an event of any name.
    EXPECT_THAT(log->take(), ::testing::Not(::testing::Contains(::testing::StartsWith("track"))));
    // Stops the test here, since the next lines dereference the warning.
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->title, "Error creating task");
    EXPECT_EQ(warning->description, c.description);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().level, Platform::LogLevel::error);
    EXPECT_THAT(failures.front().message, ::testing::StartsWith("Error creating task"));
  }
}

}  // namespace
}  // namespace Vorna
