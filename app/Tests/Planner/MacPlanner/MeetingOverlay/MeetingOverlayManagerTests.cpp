/*
 * Runs the overlay manager against a presenter that records its calls, a sound player without
 * output and a date the test moves by hand. A test puts events in the shared list, starts the
 * manager, lets time pass with advance(), and reads the presenter's calls, the recorded sounds and
 * the next wake date. The stage installs its dependencies before it builds the manager. User
 * actions are played by calling the callbacks on the presenter directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayManager.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenter.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Sound/Sound.hpp"

namespace Vorna {
namespace meetingoverlaymanager_test {

using Platform::Date;
using namespace std::chrono_literals;

// One list holds the three kinds of call, so a test checks their order as well as their number.
// `visible` follows show and hide; an update leaves it as it was.
struct RecordingPresenter final : MeetingOverlayPresenter {
  std::vector<std::string> calls;
  bool visible = false;
  void show(const ZelCore::Event& e) override {
    calls.push_back("show " + e.id);
    visible = true;
  }
  void update(const ZelCore::Event& e) override { calls.push_back("update " + e.id); }
  void hide() override {
    calls.push_back("hide");
    visible = false;
  }
  bool isVisible() const override { return visible; }
};

struct ManagerStage : Platform::FeatureTest {
  Date now = Date(800'000'000);
  std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
  // With Output::none the names of the sounds are still recorded, and sounds() counts those.
  std::shared_ptr<Platform::Sound> sound = std::make_shared<Platform::Sound>(Platform::Sound::Output::none);
  int activations = 0;
  std::unique_ptr<MeetingOverlayManager> manager;

  ManagerStage() {
    Testing::harness();
    auto values = Platform::DependencyValues::processDefault();
    // The generator reads the field at each call, so changing `now` changes the date for a manager
    // that already exists.
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    values.set<MeetingOverlayPresenterKey>(presenter);
    values.set<Platform::SoundKey>(sound);
    values.set<ShowMainWindowKey>([this] { ++activations; });
    Platform::DependencyValues::setProcessDefault(values);
    manager = std::make_unique<MeetingOverlayManager>();
  }
  // `startIn` is in seconds and `minutes` is the length. The start counts from `now` at the moment
  // of the call, so the same arguments give a later meeting after advance().
  ZelCore::Event meeting(std::string id, double startIn, double minutes = 30) const {
    ZelCore::Event e;
    e.id = std::move(id);
    e.source = ZelCore::CalendarSource::googleCalendar("me@example.org");
    e.url = "https://meet.example.org/" + e.id;
    e.startDate = now.addingTimeInterval(startIn);
    e.endDate = e.startDate.addingTimeInterval(minutes * 60);
    return e;
  }
  // Replaces the whole shared list. A test that adds a meeting has to pass the earlier ones again.
  void put(std::vector<ZelCore::Event> events) {
    Platform::IdentifiedArray<ZelCore::Event> all;
    for (auto& e : events) all.append(std::move(e));
    Platform::Shared(SharedKeys::allEvents).set(all);
  }
  std::size_t sounds() const { return sound->recordedSounds().size(); }
  // Moves the wall clock and the steady clock together.
  void advance(std::chrono::microseconds d) {
    // The date moves before the loop does: a timer that fires inside loop.advance() reads `now`,
    // and would otherwise find the time from before the step and judge the meeting's window too
    // early.
    now = now.addingTimeInterval(std::chrono::duration<double>(d).count());
    loop.advance(*clock, d);
  }
};

TEST_F(ManagerStage, ShowsTheMeetingOnceAndStartingTwiceChangesNothing) {
  put({meeting("a", 30)});
  manager->start();
  manager->start();
  EXPECT_EQ(presenter->calls, std::vector<std::string>{"show a"});
  EXPECT_EQ(sound->recordedSounds(), std::vector<std::string>{"message-new-instant"});
  EXPECT_EQ(manager->nextWakeDate(), now.addingTimeInterval(30)) << "its start changes the status";
  advance(30s);
  EXPECT_EQ(presenter->calls, (std::vector<std::string>{"show a", "update a"})) << "no second sound or show";
  EXPECT_EQ(sounds(), 1u);
}

TEST_F(ManagerStage, AnUnchangedWakeKeepsRunningAndAChangeSettlesFirst) {
  put({meeting("a", 120)});
  manager->start();
  const auto wake = manager->nextWakeDate();
  // A meeting is shown from 60 s before its start, so one starting in 120 s gives a wake 120 - 60
  // = 60 s from now.
  EXPECT_EQ(wake, now.addingTimeInterval(60));
  // The added meeting's window opens 3600 - 60 = 3540 s from now, later than the wake already set,
  // so looking at the events again must leave that wake in place.
  put({meeting("a", 120), meeting("later", 3600)});
  advance(249ms);
  EXPECT_TRUE(presenter->calls.empty());
  advance(1ms);
  EXPECT_EQ(manager->nextWakeDate(), wake);
  advance(60s);
  EXPECT_EQ(presenter->calls, std::vector<std::string>{"show a"}) << "the wake that kept running fired on time";
}

TEST_F(ManagerStage, DismissingShowsTheNextMeetingAndTheDismissedOneStaysAway) {
  put({meeting("a", 10), meeting("b", 20)});
  manager->start();
  ASSERT_EQ(manager->displayedEventID(), "a");
  // Meeting b starts in 20 s and is already inside its window, so the dismissal itself brings it
  // up: first the hide, then the show, with a second sound.
  presenter->onDismiss("a");
  EXPECT_EQ(presenter->calls, (std::vector<std::string>{"show a", "hide", "show b"}));
  EXPECT_EQ(sounds(), 2u);
  // The dismissal has to outlive a stop and a start. If it were forgotten, a, which starts earlier
  // than b, would be picked again.
  manager->stop();
  manager->start();
  EXPECT_EQ(manager->displayedEventID(), "b");
  presenter->onTapEvent("b");
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"b"});
  manager->stop();
  EXPECT_FALSE(presenter->visible);
  EXPECT_FALSE(manager->nextWakeDate());
}

TEST_F(ManagerStage, AWakeDueInAFractionOfAMillisecondStillComes) {
  // The window opens 60.0004 s from now: the wake waits 60.001 s and then shows the card.
  ZelCore::Event e = meeting("a", 120);
  e.startDate = now.addingTimeInterval(120.0004);
  e.endDate = e.startDate.addingTimeInterval(1800);
  put({e});
  manager->start();
  advance(60'000ms);
  EXPECT_TRUE(presenter->calls.empty());
  advance(1ms);
  EXPECT_EQ(presenter->calls, std::vector<std::string>{"show a"});
}

// Join hands the link to the desktop; when no browser takes it, the banner says so with the link.
TEST_F(ManagerStage, JoinThatNoBrowserTakesSaysSoWithTheLink) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "a browser takes it" : "no browser");
    std::vector<std::string> opened;
    auto values = Platform::DependencyValues::processDefault();
    values.set<OpenURLKey>([&opened, taken](const std::string& url) {
      opened.push_back(url);
      return taken;
    });
    // The manager was built with the stage, before this opener was installed, so the test also
    // needs the manager to look the opener up later than its construction.
    Platform::DependencyValues::setProcessDefault(values);
    // The warning is shared state, and a value left in it would fail the pass that expects none.
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    put({meeting("a", 30)});
    manager->start();
    ASSERT_TRUE(presenter->onJoin);
    presenter->onJoin(meeting("a", 30));
    EXPECT_EQ(opened, std::vector<std::string>{"https://meet.example.org/a"});
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    if (taken) {
      EXPECT_FALSE(shown.has_value());
    } else {
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->title, "The link could not be opened");
      EXPECT_EQ(shown->description, "https://meet.example.org/a");
    }
    // Starting a running manager changes nothing, so it is stopped here to let the next pass begin
    // with a real start.
    manager->stop();
  }
}

}  // namespace meetingoverlaymanager_test
}  // namespace Vorna
