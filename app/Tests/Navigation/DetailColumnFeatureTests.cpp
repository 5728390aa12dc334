/*
 * Drives the detail column's reducer through a TestStore and checks how a requested project id
 * becomes the page on show. An UpdateProject action leads to a load, whose answer comes back as
 * UpdateProjectState, followed by a refresh that goes to the project page itself. The tests list
 * these received actions in that order. Reads go to an in-memory store that notes the ids asked
 * for, so a test can tell a page built from the model from one that was read. The selected page is
 * shared by fixture and state.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <set>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Navigation/DetailColumnFeature.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using namespace std::chrono_literals;
using Vorna::DetailColumnFeature;
using Vorna::Panel;
using Vorna::ProjectFeature;
using ZelCore::Project;
using F = DetailColumnFeature;

// The same arguments give an equal project, so a test can build the expected page with a second
// call instead of keeping the first result.
Project stored(std::string id, bool completed = false) {
  return Project("A", false, "3E95FF", std::nullopt, "", "folder", id, 0, completed, false, "", {}, "Project " + id);
}

// A project store whose reads a test can slow down (one second on the test clock) or fail.
struct FakeProjects final : Vorna::ProjectDatabase {
  // An id that is not in this map is answered with no project, not with an error; errors come from
  // `failing` alone.
  std::map<std::string, Project> projects;
  std::set<std::string> slow;
  std::set<std::string> failing;
  // Held by pointer because fetchProject is const: the method may not change its own members, but
  // it may add to the list this points to.
  std::shared_ptr<std::vector<std::string>> reads = std::make_shared<std::vector<std::string>>();
  Platform::Async<std::optional<Project>> fetchProject(std::string id) const override {
    // Noted before the wait and before the failure, so a read that is later cancelled or that
    // throws still counts.
    reads->push_back(id);
    if (slow.contains(id)) {
      // The wait uses the clock from the dependencies, so under a TestStore the second passes when
      // the test advances time and costs no real time.
      auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
      auto waiting = clock->sleep(1s);
      co_await std::move(waiting);
    }
    if (failing.contains(id)) throw std::runtime_error("the store cannot be read");
    const auto found = projects.find(id);
    co_return found == projects.end() ? std::nullopt : std::optional(found->second);
  }
};

struct DetailColumn : testing::Test {
  // Declared before `page`, so the shared page is created inside this temporary home and is gone
  // before the home is.
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<FakeProjects> projects = std::make_shared<FakeProjects>();
  Platform::Shared<Panel> page{Vorna::SharedKeys::selectedPage};

  Platform::TestStore<F>::Prepare deps() {
    // The capture copies the pointer, so the store under test reads the same fake that the test
    // fills and inspects.
    return [projects = projects](Platform::DependencyValues& d) {
      d.set<Vorna::DataManagerKey>(
          Vorna::DataManager{.projectDB = projects, .userDB = std::make_shared<Vorna::UserDatabase>()});
    };
  }
  static ProjectFeature::State pageOf(std::string id, Project project) {
    return ProjectFeature::State(std::move(id), std::move(project));
  }
  // The project page's refresh that every load ends with.
  static F::Action refresh() { return F::ProjectAction{ProjectFeature::UpdateProject{}}; }
};

TEST_F(DetailColumn, ANewStateHoldsTheSharedPageAndNoProjectPage) {
  F::State state(page);
  EXPECT_FALSE(state.projectState.has_value());
  EXPECT_EQ(state.todayState, Vorna::TodayFeature::State{});
  page.set(Panel::project("P"));
  EXPECT_EQ(state.selectedPage.value(), Panel::project("P"));  // one value for every holder
}

TEST_F(DetailColumn, BuiltInListsComeFromTheModelWithoutReadingTheStore) {
  for (const char* id : {"inbox", "completed", "deleted"}) {
    SCOPED_TRACE(id);
    Platform::TestStore<F> store(F::State(page), deps());
    store.send(F::UpdateProject{id});
    store.receive(F::UpdateProjectState{pageOf(id, Project::makeBaseProject(id))},
                  [&](F::State& s) { s.projectState = pageOf(id, Project::makeBaseProject(id)); });
    store.receive(refresh());
    store.finish();
  }
  // One list of reads serves all three stores of the loop, so a read for any of the ids would show
  // up here.
  EXPECT_TRUE(projects->reads->empty());
}

TEST_F(DetailColumn, AStoredProjectBecomesThePageAndACompletedOneGoesToCompleted) {
  projects->projects.emplace("P", stored("P"));
  projects->projects.emplace("Done", stored("Done", true));
  Platform::TestStore<F> store(F::State(page), deps());

  store.send(F::UpdateProject{"P"});
  store.receive(F::UpdateProjectState{pageOf("P", stored("P"))}, [](F::State& s) { s.projectState = pageOf("P", stored("P")); });
  store.receive(refresh());
  // The page refreshes its project from the store.
  store.receive(F::ProjectAction{ProjectFeature::UpdateProjectValue{stored("P")}});

  store.send(F::UpdateProject{"Done"});
  store.receive(F::UpdateProjectState{pageOf("completed", Project::makeBaseProject("completed"))},
                [](F::State& s) {
                  // A completed project has no page of its own here: the request for "Done" also
                  // moves the shared selection to the Completed list, and the page is built from
                  // the model.
                  s.selectedPage.set(Panel::project("completed"));
                  s.projectState = pageOf("completed", Project::makeBaseProject("completed"));
                });
  store.receive(refresh());
  // Read through the fixture's own handle, which shows that the change reached the shared value
  // and not just the reducer's state.
  EXPECT_EQ(page.value(), Panel::project("completed"));
  store.finish();
}

TEST_F(DetailColumn, AnUnknownIdKeepsThePageAndOnlyRefreshesIt) {
  projects->projects.emplace("P", stored("P"));
  Platform::TestStore<F> store(F::State(page), deps());
  store.send(F::UpdateProject{"P"});
  store.receive(F::UpdateProjectState{pageOf("P", stored("P"))}, [](F::State& s) { s.projectState = pageOf("P", stored("P")); });
  store.receive(refresh());
  store.receive(F::ProjectAction{ProjectFeature::UpdateProjectValue{stored("P")}});

  store.send(F::UpdateProject{"missing"});
  // No UpdateProjectState comes first: the store answered with no project, so the load skips
  // straight to its closing refresh, which reads "P" again.
  store.receive(refresh());  // the page of "P" stays
  store.receive(F::ProjectAction{ProjectFeature::UpdateProjectValue{stored("P")}});
  store.finish();
}

TEST_F(DetailColumn, AFailedReadIsLoggedAndShownAndChangesNothing) {
  projects->failing.insert("P");
  const Platform::LogRecorder log;
  Platform::TestStore<F> store(F::State(page), deps());
  store.send(F::UpdateProject{"P"});
  // Lets the load run into the error. Nothing is received afterwards, not even the refresh that
  // ends the other loads.
  store.runUntilIdle();
  store.finish();
  const auto entries = log.entries("Navigation");
  ASSERT_EQ(entries.size(), 1u);
  // The error's details are masked in the log line, so the text of the exception does not appear
  // in it.
  EXPECT_EQ(entries[0].message, "Failed to update detail column project: <private>");
  const auto warning = Platform::Shared(Vorna::SharedKeys::warning).value();
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->title, "Error updating project");
}

// A newer choice cancels the load still running: A's late answer never replaces B's page.
TEST_F(DetailColumn, TheLastChoiceDecidesWhenLoadsOverlap) {
  projects->projects.emplace("A", stored("A"));
  projects->projects.emplace("B", stored("B"));
  // With A slow and B fast, the answers would arrive in the wrong order if both loads were left
  // running.
  projects->slow.insert("A");
  const Platform::LogRecorder log;
  Platform::TestStore<F> store(F::State(page), deps());
  store.send(F::UpdateProject{"A"});
  store.runUntilIdle();  // A's read is held
  store.send(F::UpdateProject{"B"});
  store.receive(F::UpdateProjectState{pageOf("B", stored("B"))}, [](F::State& s) { s.projectState = pageOf("B", stored("B")); });
  store.receive(refresh());
  store.receive(F::ProjectAction{ProjectFeature::UpdateProjectValue{stored("B")}});
  // Two seconds pass the fake's one-second wait, so a read of A that had survived would answer
  // here and finish() would meet an action nobody expected.
  store.advance(2s);  // A's read would answer now
  store.finish();
  // A was asked for before it was cancelled, B by its load, and B once more by the page's refresh.
  EXPECT_EQ(*projects->reads, (std::vector<std::string>{"A", "B", "B"}));
  // Being cancelled is not a failure: it leaves neither a log entry nor a warning.
  EXPECT_TRUE(log.entries("Navigation").empty());
  EXPECT_FALSE(Platform::Shared(Vorna::SharedKeys::warning).value().has_value());
}

TEST_F(DetailColumn, EachAppearanceStartsABadgeUpdate) {
  Platform::TestStore<F> store(F::State(page), deps());
  // Two rounds on one store show that the update is started again on a later appearance, not just
  // the first time.
  for (int i = 0; i < 2; ++i) {
    store.send(F::OnAppear{});
    store.receive(F::UpdateUserBadges{});
  }
  store.runUntilIdle();
  store.finish();
}

TEST_F(DetailColumn, ChildActionsStartNothingOfTheColumnsOwn) {
  Platform::TestStore<F> store(F::State(page), deps());
  store.send(F::TodayAction{Vorna::TodayFeature::TasksListsResizeEnded{}});
  // The refresh is meant for a project page. With projectState empty there is nobody to take it,
  // so no read follows.
  store.send(refresh());  // no project page yet: dropped
  store.finish();
  EXPECT_TRUE(projects->reads->empty());
}

}  // namespace
