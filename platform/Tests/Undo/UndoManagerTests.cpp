/*
 * Runs an UndoManager on a test main loop and checks how registered actions become steps, how undo
 * and redo move those steps between two stacks, and what happens when an action fails or overlaps
 * with other calls. Journal supplies actions that write a line when they run, so the order of the
 * lines is the order of the work, while the fixture collects the notifications in posted. Its undo
 * and redo helpers run the coroutine to its end; tests that look at a running undo spawn it and
 * hold it on a test clock.
 */
#include "platform/Undo/UndoManager.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Platform::UndoAction;
using Platform::UndoManager;
using testing::ElementsAre;

// Records what the actions did, in order; an action may be told to fail.
struct Journal {
  std::vector<std::string> lines;
  std::set<std::string> failing;  // "undo a", "redo b", …

  // The co_return makes this a coroutine, so the exception reaches whoever awaits the action. A
  // failing action leaves no line. The text is taken by value because the frame may outlive the
  // caller's string.
  static Async<void> note(Journal* journal, std::string line) {
    if (journal->failing.contains(line)) throw std::runtime_error("cannot " + line);
    journal->lines.push_back(line);
    co_return;
  }
  // Both closures hold a pointer to this journal and their own copy of the name, so the journal
  // must outlive the actions.
  UndoAction action(const std::string& name) {
    return UndoAction{[this, name] { return note(this, "undo " + name); },
                      [this, name] { return note(this, "redo " + name); }};
  }
};

struct UndoFixture : testing::Test {
  Platform::TestMainLoop loop;
  Platform::NotificationCenter center;
  UndoManager manager{center};
  Journal journal;
  std::vector<std::string> posted;
  // The observations are declared after center and posted and so are destroyed before them, which
  // keeps the handlers from writing to a vector that is gone.
  Platform::NotificationCenter::Observation undone =
      center.observe(std::string(UndoManager::didUndoChangeNotification), [this](const Platform::Signal& s) {
        posted.push_back("did undo " + s.payload.at("actionName").get<std::string>());
      });
  Platform::NotificationCenter::Observation redone =
      center.observe(std::string(UndoManager::didRedoChangeNotification), [this](const Platform::Signal& s) {
        posted.push_back("did redo " + s.payload.at("actionName").get<std::string>());
      });

  // True when a step was undone, false when there was none or another undo is running. An
  // exception from an action comes out of this call.
  bool undo() { return loop.runToCompletion(manager.undo()); }
  bool redo() { return loop.runToCompletion(manager.redo()); }
};

TEST_F(UndoFixture, nestedGroupsMakeOneNamedStepUndoneNewestFirstAndRedoneInOrder) {
  manager.beginUndoGrouping();
  manager.setActionName("Add Task");
  manager.registerUndo(journal.action("a"));
  manager.beginUndoGrouping();
  EXPECT_EQ(manager.groupingLevel(), 2);
  manager.registerUndo(journal.action("b"));
  manager.endUndoGrouping();
  EXPECT_FALSE(manager.canUndo());  // the outer group is still open
  manager.endUndoGrouping();

  EXPECT_EQ(manager.groupingLevel(), 0);
  EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Add Task");
  EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");
  ASSERT_TRUE(undo());
  EXPECT_EQ(manager.redoActionName(), "Add Task");
  EXPECT_FALSE(manager.canUndo());
  ASSERT_TRUE(redo());
  // The step is back on the undo stack, so there is nothing left to redo.
  EXPECT_FALSE(redo());
  EXPECT_THAT(journal.lines, ElementsAre("undo b", "undo a", "redo a", "redo b"));
  // One notification for the whole step, although two actions ran in each direction.
  EXPECT_THAT(posted, ElementsAre("did undo Add Task", "did redo Add Task"));
  EXPECT_EQ(manager.undoActionName(), "Add Task");
}

// What ends up on the undo stack after a sequence of calls.
struct StackCase {
  std::string name;
  std::function<void(UndoManager&, Journal&)> script;
  // The journal's lines after undoing until no step is left.
  std::vector<std::string> undoneByUndoingEverything;
  // One name for each undone step; an empty string is a step that was given no name.
  std::vector<std::string> namesNewestFirst;
};

TEST_F(UndoFixture, groupingAndRegistrationDecideTheSteps) {
  const std::vector<StackCase> cases = {
      {"an empty group leaves no step",
       [](UndoManager& m, Journal&) {
         m.beginUndoGrouping();
         // A name alone does not turn the group into a step.
         m.setActionName("Delete Task");
         m.endUndoGrouping();
       },
       {},
       {}},
      {"a registration outside a group is a step of its own, named afterwards",
       [](UndoManager& m, Journal& j) {
         m.registerUndo(j.action("a"));
         m.registerUndo(j.action("b"));
         // Names the newest step and no other: "b" becomes "Move Tasks" and "a" stays unnamed.
         m.setActionName("Move Tasks");
       },
       {"undo b", "undo a"},
       {"Move Tasks", ""}},
      {"registrations are dropped while registration is off, until every disable is matched",
       [](UndoManager& m, Journal& j) {
         m.disableUndoRegistration();
         m.disableUndoRegistration();
         m.registerUndo(j.action("off1"));
         m.enableUndoRegistration();
         // Two disables and one enable leave registration off, so "off2" is dropped just like
         // "off1".
         EXPECT_FALSE(m.isUndoRegistrationEnabled());
         m.registerUndo(j.action("off2"));
         m.enableUndoRegistration();
         m.beginUndoGrouping();
         m.setActionName("Complete Task");
         m.registerUndo(j.action("on"));
         m.endUndoGrouping();
       },
       {"undo on"},
       {"Complete Task"}},
      {"removing all actions forgets the steps and what an open group collected",
       [](UndoManager& m, Journal& j) {
         m.registerUndo(j.action("old"));
         m.beginUndoGrouping();
         m.registerUndo(j.action("dropped"));
         m.removeAllActions();
         // The group itself stays open after the removal, so "kept" joins it and the end below
         // still has its match.
         m.registerUndo(j.action("kept"));
         m.setActionName("Add Task");
         m.endUndoGrouping();
       },
       {"undo kept"},
       {"Add Task"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A manager and a centre for each case keep steps from leaking into the next one and
    // notifications out of the fixture's posted.
    Platform::NotificationCenter quiet;
    UndoManager fresh{quiet};
    Journal j;
    c.script(fresh, j);
    std::vector<std::string> names;
    while (fresh.canUndo()) {
      // Read before the undo, which takes the step off the stack.
      names.push_back(fresh.undoActionName());
      ASSERT_TRUE(loop.runToCompletion(fresh.undo()));
    }
    EXPECT_EQ(j.lines, c.undoneByUndoingEverything);
    EXPECT_EQ(names, c.namesNewestFirst);
  }
}

TEST_F(UndoFixture, unmatchedEndOrEnableIsAProgrammingError) {
  EXPECT_THROW(manager.endUndoGrouping(), std::logic_error);
  EXPECT_THROW(manager.enableUndoRegistration(), std::logic_error);
  // The refused calls changed nothing: the level has not gone below zero and registration is still
  // on.
  EXPECT_EQ(manager.groupingLevel(), 0);
  EXPECT_TRUE(manager.isUndoRegistrationEnabled());
}

TEST_F(UndoFixture, aNewStepEmptiesTheRedoStack) {
  manager.registerUndo(journal.action("a"));
  ASSERT_TRUE(undo());
  EXPECT_TRUE(manager.canRedo());
  manager.registerUndo(journal.action("b"));
  EXPECT_FALSE(manager.canRedo());
  EXPECT_FALSE(redo());
  EXPECT_THAT(journal.lines, ElementsAre("undo a"));
}

// An action that finishes only when the test clock says so, as a revert on the store actor does.
Async<void> slowNote(std::shared_ptr<Platform::TestClock> clock, Journal* journal, std::string line) {
  auto sleeping = clock->sleep(1s);
  co_await std::move(sleeping);
  // Written after the sleep, so the line shows that the action has finished, not merely begun.
  journal->lines.push_back(line);
}

TEST_F(UndoFixture, theNotificationGoesOutOnlyOnceTheChangeIsAppliedAndNothingElseRunsMeanwhile) {
  auto clock = std::make_shared<Platform::TestClock>();
  manager.registerUndo(UndoAction{[&] { return slowNote(clock, &journal, "undo slow"); },
                                  [&] { return slowNote(clock, &journal, "redo slow"); }});
  manager.setActionName("Complete Project");
  // Spawned rather than run to completion, because the action waits for a clock that moves further
  // down.
  auto undoing = Platform::spawn(Platform::MainActor::executor(), manager.undo());
  loop.runUntilIdle();
  EXPECT_TRUE(manager.isUndoing());
  // While it runs, the step can be neither undone nor redone.
  EXPECT_FALSE(manager.canUndo());
  EXPECT_FALSE(manager.canRedo());
  EXPECT_FALSE(loop.runToCompletion(manager.undo()));  // one at a time
  EXPECT_TRUE(posted.empty());

  loop.advance(*clock, 1s);
  // The result is read without waiting, so the undo has to be finished by now.
  ASSERT_TRUE(undoing.isFinished());
  EXPECT_TRUE(undoing.resultNow());
  EXPECT_THAT(journal.lines, ElementsAre("undo slow"));
  EXPECT_THAT(posted, ElementsAre("did undo Complete Project"));
  EXPECT_TRUE(manager.canRedo());
}

TEST_F(UndoFixture, aStepRegisteredWhileAnUndoRunsLeavesNothingToRedo) {
  auto clock = std::make_shared<Platform::TestClock>();
  manager.registerUndo(UndoAction{[&] { return slowNote(clock, &journal, "undo slow"); },
                                  [&] { return slowNote(clock, &journal, "redo slow"); }});
  auto undoing = Platform::spawn(Platform::MainActor::executor(), manager.undo());
  loop.runUntilIdle();
  // Arrives while the undo sleeps. A new step empties the redo stack, and that also holds for the
  // step still being undone: it does not land there when it finishes.
  manager.registerUndo(journal.action("meanwhile"));
  loop.advance(*clock, 1s);
  EXPECT_TRUE(undoing.resultNow());
  EXPECT_FALSE(manager.canRedo());
  EXPECT_TRUE(manager.canUndo());
  ASSERT_TRUE(undo());
  EXPECT_THAT(journal.lines, ElementsAre("undo slow", "undo meanwhile"));
}

TEST_F(UndoFixture, aFailingActionPutsBackWhatTheStepHadRevertedAndKeepsTheStep) {
  Platform::LogRecorder log;
  manager.beginUndoGrouping();
  manager.setActionName("Delete Tasks");
  manager.registerUndo(journal.action("a"));
  manager.registerUndo(journal.action("b"));
  manager.endUndoGrouping();

  journal.failing = {"undo a"};
  EXPECT_THROW(undo(), std::runtime_error);
  // "b" is undone first, then "a" fails, so "b" is redone to restore the data. "a" itself leaves
  // no line.
  EXPECT_THAT(journal.lines, ElementsAre("undo b", "redo b"));
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(manager.canUndo());
  EXPECT_FALSE(manager.canRedo());
  // The failure is logged once as an error, besides the exception the caller gets.
  ASSERT_EQ(log.entries("UndoManager").size(), 1u);
  EXPECT_EQ(log.entries("UndoManager")[0].level, Platform::LogLevel::error);

  // With the cause gone, the kept step can be undone under its old name.
  journal.failing.clear();
  ASSERT_TRUE(undo());
  EXPECT_THAT(posted, ElementsAre("did undo Delete Tasks"));

  // When even putting it back fails, the step no longer matches the data and is dropped.
  journal.lines.clear();
  manager.beginUndoGrouping();
  manager.registerUndo(journal.action("c"));
  manager.registerUndo(journal.action("d"));
  manager.endUndoGrouping();
  ASSERT_TRUE(undo());
  // The redo runs "c" and then fails at "d". Putting "c" back needs "undo c", which fails as well,
  // so the step is not offered for redo again.
  journal.failing = {"redo d", "undo c"};
  EXPECT_THROW(redo(), std::runtime_error);
  EXPECT_FALSE(manager.canRedo());
  EXPECT_THAT(journal.lines, ElementsAre("undo d", "undo c", "redo c"));
}

TEST_F(UndoFixture, anUndoRunningWhenTheManagerGoesAwayStillFinishes) {
  auto clock = std::make_shared<Platform::TestClock>();
  auto owned = std::make_unique<UndoManager>(center);
  owned->registerUndo(UndoAction{[&] { return slowNote(clock, &journal, "undo slow"); },
                                 [&] { return slowNote(clock, &journal, "redo slow"); }});
  auto undoing = Platform::spawn(Platform::MainActor::executor(), owned->undo());
  loop.runUntilIdle();
  // The manager is destroyed while its action sleeps, so the running undo has to hold what it
  // still needs by itself.
  owned.reset();
  loop.advance(*clock, 1s);
  EXPECT_TRUE(undoing.resultNow());
  EXPECT_THAT(journal.lines, ElementsAre("undo slow"));
}

}  // namespace
