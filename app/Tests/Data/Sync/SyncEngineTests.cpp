/*
 * Drives a LiveSyncManager through its foreground refreshes, full sync, maintenance loop and
 * archive warm-up, with fakes in place of the cloud and both calendar providers. The fixture
 * installs the fakes as process-wide dependencies, and they share one call log. A test acts on the
 * manager, moves the test clock with advance, then compares what calls() takes from the log or
 * what messages() finds in the recorded log lines. Because time is simulated, waits of many
 * minutes pass at once and limits can be checked to the second. As calls() empties the log, a
 * check covers only the calls made since the previous one.
 */
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/Sync/BackgroundWorkSignpost.hpp"
#include "app/Sources/Data/Sync/LiveSyncManager.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/Sync/SyncFakes.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using SyncTesting::CallLog;

// Drops reminder requests and reports none pending, so sync work that touches reminders has no
// effect outside the test.
struct SilentCentre : TaskReminderScheduler {
  void add(Platform::NotificationRequest) const override {}
  void removePending(std::vector<std::string>) const override {}
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return {}; }
};

// Tests must go through these members rather than build their own fakes, because the manager
// reaches the cloud and calendars through the dependencies installed here.
struct SyncEngineTest : CalendarTesting::CalendarTest {
  SyncEngineTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<SwiftDataKey>(std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    values.set<AppleCalendarControlKey>(local);
    values.set<GoogleCalendarControlKey>(google);
    values.set<EventCacheManagerKey>(cache);
    values.set<TaskReminderSchedulerKey>(std::make_shared<SilentCentre>());
    values.set<SyncCloudKey>(cloud);
    // The wall clock follows the test clock, and can be set back apart from it.
    values.set<Platform::DateKey>(Platform::DateGenerator([clock = clock, offset = offset] {
      // Captures the shared pointers, not their values, so a test that changes *offset later moves
      // the wall clock at once while the test clock stays as it is.
      return nowOn(*clock).addingTimeInterval(*offset);
    }));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~SyncEngineTest() override {
    // The loop and the warm-up end with the manager's last mode.
    loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 1'000'000));
  }

  // Lets work that is ready finish first, so calls made by background tasks are in the log before
  // it is taken and emptied.
  std::vector<std::string> calls() {
    loop.runUntilIdle();
    return log->take();
  }
  // Unlike calls(), this does not drain: messages pile up over a test unless it calls
  // recorder.clear().
  std::vector<std::string> messages(const std::string& category) const {
    std::vector<std::string> out;
    for (const auto& entry : recorder.entries(category)) out.push_back(entry.message);
    return out;
  }

  Platform::LogRecorder recorder;
  // Seconds added to the wall clock only; a negative value sets it back.
  std::shared_ptr<double> offset = std::make_shared<double>(0);
  // Must stay declared above the three fakes below, whose initialisers copy this pointer; members
  // are initialised in declaration order.
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<SyncTesting::RecordingCloud> cloud = std::make_shared<SyncTesting::RecordingCloud>(log);
  std::shared_ptr<SyncTesting::LoggingLocalControl> local = std::make_shared<SyncTesting::LoggingLocalControl>(log);
  std::shared_ptr<SyncTesting::LoggingGoogleControl> google = std::make_shared<SyncTesting::LoggingGoogleControl>(log);
  std::shared_ptr<EventCacheManager> cache = std::make_shared<EventCacheManager>();
  // Built before the constructor body runs, and so before the fakes are installed as dependencies.
  std::shared_ptr<LiveSyncManager> sync = std::make_shared<LiveSyncManager>();
};

// The calls of one foreground calendar refresh, in order: Google first, then Apple's calendars
// before its events.
const std::vector<std::string> foregroundEvents = {"google syncCalendars userInitiated", "apple fetchCalendars",
                                                   "apple fetchEvents high"};

TEST_F(SyncEngineTest, EachForegroundRefreshRunsAtMostOnceInFifteenSecondsStartToStart) {
  Platform::Shared{SharedKeys::cloudSync}.set(true);
  struct Case {
    const char* name;
    double advance;    // test-clock seconds after the last refresh that ran
    double setBack;    // then the wall clock set back by this much
    bool runs;
  };
  // Advances add up while nothing runs: 0 + 10 + 4.9 = 14.9 s is still refused, and 0.1 s more
  // makes 15 s and runs. The next two rows reach 10 s and then 35 s on the test clock, which the
  // wall clock, set back 20 s, shows as 15 s. The order of the rows therefore matters: adding or
  // removing one shifts those after it.
  const std::vector<Case> cases = {
      {"at once", 0, 0, false},      {"10 s later", 10, 0, false},          {"14.9 s later", 4.9, 0, false},
      {"15 s later", 0.1, 0, true},  {"clock set back 20 s, 10 s on", 10, 20, false},
      {"back to 15 s past the last", 25, 0, true},
      // The throttle runs on the monotonic clock: a wall clock set back far changes nothing.
      {"clock set back an hour, 15 s on", 15, 3600, true},
      {"and 10 s after that", 10, 0, false},
  };
  loop.runToCompletion(sync->refreshForegroundTaskGraph());
  loop.runToCompletion(sync->refreshForegroundEvents());
  EXPECT_EQ(calls(), (std::vector<std::string>{"syncTaskGraph", "startCloudSyncListeners", foregroundEvents[0],
                                               foregroundEvents[1], foregroundEvents[2]}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    advance(c.advance);
    *offset -= c.setBack;
    loop.runToCompletion(sync->refreshForegroundTaskGraph());
    loop.runToCompletion(sync->refreshForegroundEvents());
    // A run logs five calls, two from the task graph refresh and three from the events refresh, so
    // 5 or 0 shows that both throttles decide alike.
    EXPECT_EQ(calls().size(), c.runs ? 5u : 0u);
  }
}

TEST_F(SyncEngineTest, TheTaskGraphRefreshWaitsForCloudSyncWithoutTouchingItsThrottle) {
  loop.runToCompletion(sync->refreshForegroundTaskGraph());
  loop.runToCompletion(sync->refreshForegroundEvents());
  EXPECT_EQ(calls(), foregroundEvents);  // the calendars refresh all the same

  // Switched on a moment later, the first activation already runs it and attaches the listeners.
  Platform::Shared{SharedKeys::cloudSync}.set(true);
  // One second is well inside the 15 s throttle, so the refresh below can only run if the earlier
  // one, skipped with cloud sync off, did not count as a start.
  advance(1);
  cloud->failing = {"startCloudSyncListeners"};
  Platform::Shared{SharedKeys::allTags}.set({});
  loop.runToCompletion(sync->refreshForegroundTaskGraph());
  // The failing listener call is still listed, because the fake logs a step before it throws.
  EXPECT_EQ(calls(), (std::vector<std::string>{"syncTaskGraph", "startCloudSyncListeners"}));
  EXPECT_THAT(messages("Sync Manager"), Contains("Error ensuring Firestore listeners on foreground: <private>"));
  EXPECT_EQ(Platform::Shared{SharedKeys::allAreas}.value().size(), 1u);  // the built-in area, reloaded
  EXPECT_THAT(messages("BackgroundWorkPerf"), Contains(::testing::StartsWith("signpost sync.foregroundTaskGraph took")));
}

TEST_F(SyncEngineTest, TheFullSyncRunsItsStepsInOrderAndGoesOnPastEachFailure) {
  struct Case {
    const char* name;
    std::set<std::string> failing;
    std::vector<std::string> cloudSteps;  // the data checks' and listeners' calls of the run
    std::string logged;
  };
  // The pull has just read every kind, so the data checks that follow it query none again.
  const std::vector<std::string> checks = {};
  // The task query case expects no error: the run makes no query at all, so a query set to fail is
  // never reached.
  const std::vector<Case> cases = {
      {"nothing fails", {}, {}, ""},
      {"the service key", {"fetchAIServiceKey"}, {}, "Error fetching API keys: <private>"},
      {"the task query", {"query tasks"}, {}, ""},
      {"the cloud listeners", {"startCloudSyncListeners"}, {}, "Error adding Firestore listeners: <private>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloud->failing = c.failing;
    recorder.clear();
    // A fresh manager for each case, so no loop, mode or throttle carries over from the previous
    // one.
    const auto manager = std::make_shared<LiveSyncManager>();
    loop.runToCompletion(manager->performSync());
    auto checked = checks;
    // The service key is fetched twice, before and after the download, and a failure of either
    // fetch does not stop the steps that follow.
    std::vector<std::string> expected = {"fetchAIServiceKey", "syncFromFirestore", "fetchAIServiceKey"};
    expected.insert(expected.end(), checked.begin(), checked.end());
    expected.insert(expected.end(), foregroundEvents.begin(), foregroundEvents.end());
    expected.push_back("startCloudSyncListeners");
    // The account listeners start only after the cloud listeners succeed; a throw there skips
    // them, yet the sync still reports completion below.
    if (!c.failing.contains("startCloudSyncListeners")) expected.push_back("startAccountListeners");
    EXPECT_EQ(calls(), expected);
    const auto logged = messages("Sync Manager");
    if (!c.logged.empty()) {
      EXPECT_THAT(logged, Contains(c.logged));
    }
    EXPECT_THAT(logged, Contains("Sync completed successfully."));
    EXPECT_EQ(manager->maintenanceActivityMode(), SyncMaintenanceActivityMode::visibleActive);
    EXPECT_TRUE(manager->hasMaintenanceLoop());
    EXPECT_TRUE(Platform::Shared{SharedKeys::finishedSwiftDataSync}.value());
    // Stops this manager's loop before the next case, whose expected calls would otherwise risk
    // including its ticks.
    loop.runToCompletion(manager->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 1'000'000));
  }
}

TEST_F(SyncEngineTest, WithCloudSyncOffTheDataChecksStopAtTheProjectQuery) {
  auto values = Platform::DependencyValues::processDefault();
  values.set<SyncCloudKey>(SyncCloud::live());
  Platform::DependencyValues::setProcessDefault(values);
  // A marker project: if the checks replaced the project list, the id "kept" would be gone.
  const ZelCore::Project sentinel("", false, "", std::nullopt, "", "", "kept", 0, false, false, "", {}, "Kept");
  Platform::Shared{SharedKeys::allProjects}.set({sentinel});
  Platform::Shared{SharedKeys::allAreas}.set({});
  loop.runToCompletion(sync->runDataChecks());
  // The areas are filled again although the projects are not, which shows that the area check
  // comes before the project query that fails.
  EXPECT_EQ(Platform::Shared{SharedKeys::allAreas}.value().size(), 1u);
  ASSERT_EQ(Platform::Shared{SharedKeys::allProjects}.value().size(), 1u);
  EXPECT_EQ(Platform::Shared{SharedKeys::allProjects}.value()[0].id, "kept");
  // Exactly one message: the first failed query ends the checks, so no later query adds an error
  // of its own.
  EXPECT_THAT(messages("Sync Manager"), ElementsAre("Error fetching data for checks: <private>"));
}

TEST_F(SyncEngineTest, ModesStartOneLoopWhoseTicksWorkByMode) {
  Platform::Shared{SharedKeys::cloudSync}.set(true);
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::visibleActive, 1));
  // Setting the same mode again must neither add a second loop nor a second warm-up; either would
  // show up as doubled calls below.
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::visibleActive, 2));
  advance(119);
  EXPECT_EQ(calls(), std::vector<std::string>{"apple warmUpArchive low"});  // one warm-up, after 30 s
  // Completes 120 s, the visible interval. A visible tick refreshes the calendars at normal
  // priority and leaves the task graph alone.
  advance(1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"google syncCalendars normal", "apple fetchCalendars",
                                               "apple fetchEvents normal"}));

  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::hiddenOrClosed, 3));
  // The hidden interval is 480 s, counted from the mode change and not from the last visible tick,
  // so 479 s stay silent.
  advance(479);
  EXPECT_THAT(calls(), IsEmpty());
  advance(1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"syncTaskGraph", "startCloudSyncListeners", "google syncCalendars low",
                                               "apple fetchCalendars", "apple fetchEvents low"}));

  // Runs twice to show that going inactive when already inactive is harmless.
  for (int i = 0; i < 2; ++i) {
    loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 4 + i));
    EXPECT_FALSE(sync->hasMaintenanceLoop());
    EXPECT_FALSE(sync->hasArchiveWarmup());
  }
  // Long enough for four hidden ticks (480 s each) or sixteen visible ones (120 s each), had a
  // loop survived.
  advance(2000);
  EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(SyncEngineTest, ATickOfAReplacedLoopMakesTheNewLoopsTickSkip) {
  Platform::Shared{SharedKeys::cloudSync}.set(true);
  // Longer than the visible interval, so the hidden tick is still pulling when the new loop first
  // ticks.
  cloud->slowPull = 600;
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::hiddenOrClosed, 1));
  advance(480);
  EXPECT_EQ(calls(), std::vector<std::string>{"syncTaskGraph"});  // the pull takes 600 s
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::visibleActive, 2));
  advance(120);  // the new loop's first tick, while the old one still pulls
  EXPECT_THAT(messages("Sync Manager"), Contains("Skipping overlapping maintenance sync tick"));
  // The old pull began at 480 s and ends at 1080 s; this wait runs on to 1200 s, leaving room for
  // a 120 s tick after it. Normal priority marks the call as the visible loop's, since hidden
  // ticks use low.
  advance(600);  // the old tick ended; the next tick of the new loop runs
  EXPECT_THAT(calls(), Contains("google syncCalendars normal"));
}

TEST_F(SyncEngineTest, TheArchiveWarmupRunsOnceADayAfterItsDelay) {
  struct Case {
    double sinceLast;
    bool runs;
  };
  // The cooldown is judged when the warm-up starts, not after its 30 s delay: 86'399 s would have
  // grown to 86'429 s by then, yet must not run. Exactly 86'400 s is enough.
  for (const auto& c : std::vector<Case>{{86'399, false}, {86'400, true}, {86'401, true}}) {
    SCOPED_TRACE(c.sinceLast);
    loop.runToCompletion(cache->saveWarmupMetadata({.lastCompletedAt = now().addingTimeInterval(-c.sinceLast)}));
    const auto manager = std::make_shared<LiveSyncManager>();
    manager->startAppleArchiveWarmup();
    advance(30);
    EXPECT_EQ(calls(), c.runs ? std::vector<std::string>{"apple warmUpArchive low"} : std::vector<std::string>{});
    EXPECT_FALSE(manager->hasArchiveWarmup());
    const auto metadata = loop.runToCompletion(cache->loadWarmupMetadata());
    // A run records the moment it ended. Otherwise the old date must be untouched, and the extra
    // 30 s makes up for the clock having moved since it was saved.
    EXPECT_EQ(*metadata.lastCompletedAt, c.runs ? now() : now().addingTimeInterval(-c.sinceLast - 30));
  }
}

// The warm-up does not begin on top of a full sync's work (a start's first load, its checks and
// calendars): it waits its delay from its start, and as long again from the end of a full sync
// that ran meanwhile.
TEST_F(SyncEngineTest, TheArchiveWarmupWaitsItsDelayAgainAfterAFullSyncThatRanMeanwhile) {
  cloud->slowFullPull = 100;
  // Spawned rather than run to completion, so the test can move the clock while the download
  // sleeps.
  const auto syncing = Platform::spawn(sync->performSync());
  sync->startAppleArchiveWarmup();
  // The warm-up's own 30 s are long over, but the sync is still running and holds it back.
  advance(99);
  EXPECT_THAT(calls(), Not(Contains("apple warmUpArchive low")));
  advance(1);  // the download ends, and the rest of the sync at once
  EXPECT_TRUE(syncing.isFinished());
  // The second delay counts from the end of the sync at 100 s: nothing at 129 s, the warm-up at
  // 130 s.
  advance(29);
  EXPECT_THAT(calls(), Not(Contains("apple warmUpArchive low")));
  advance(1);
  EXPECT_THAT(calls(), Contains("apple warmUpArchive low"));
}

TEST_F(SyncEngineTest, AWarmupCancelledInItsDelayRecordsNothingAndOpensTheGate) {
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::visibleActive, 1));
  advance(10);
  loop.runToCompletion(sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::hiddenOrClosed, 2));
  // Passes the cancelled warm-up's due time, and also a full 30 s from the switch, so hidden mode
  // has not started one of its own either.
  advance(30);
  EXPECT_THAT(calls(), Not(Contains("apple warmUpArchive low")));
  EXPECT_FALSE(loop.runToCompletion(cache->loadWarmupMetadata()).lastCompletedAt);
  // Beginning succeeds only if the cancelled warm-up left neither a claim nor a completion date
  // behind.
  EXPECT_TRUE(loop.runToCompletion(cache->beginAppleArchiveWarmup(now(), LiveSyncManager::warmupCooldown)));
}

TEST_F(SyncEngineTest, TheWarmupSpansTwoYearsBackAndThreeAheadInTheUsersCalendar) {
  const auto berlin = CalendarTesting::calendarIn("Europe/Berlin");
  // The span is cut at year starts: from June 2026 it runs from 1 January 2024 to 1 January 2029.
  // Berlin is on summer time in June but not in January, so the bounds need calendar arithmetic,
  // not a fixed number of seconds.
  const auto span = LiveSyncManager::archiveWarmupSpan(CalendarTesting::wallTime(berlin, 2026, 6, 15, 12), berlin);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, CalendarTesting::wallTime(berlin, 2024, 1, 1));
  EXPECT_EQ(span->second, CalendarTesting::wallTime(berlin, 2029, 1, 1));
}

TEST_F(SyncEngineTest, ASignpostIntervalEndsWhenItsOperationThrows) {
  auto failing = []() -> Platform::Async<int> {
    throw std::runtime_error("no");
    // Never reached, but it makes the lambda a coroutine. Without it the throw would leave
    // failing() itself, before withIntervalSignpost was entered, and no interval would be logged.
    co_return 0;
  };
  EXPECT_THROW(loop.runToCompletion(withIntervalSignpost("test.failing", failing())), std::runtime_error);
  EXPECT_THAT(messages("BackgroundWorkPerf"), ElementsAre(::testing::StartsWith("signpost test.failing took")));
  EXPECT_EQ(loop.runToCompletion(withIntervalSignpost("test.value", []() -> Platform::Async<int> { co_return 7; }())), 7);
}

}  // namespace
}  // namespace Vorna
