/*
 * Runs the calendar sync control against a scripted account manager, with a real token store and
 * event cache behind it, and checks what each run leaves in the shared event list, the cache file,
 * the token store, the sync status and the log. The fixture publishes these collaborators as the
 * process-wide dependencies, spawns a sync on the test's loop and turns the loop until nothing is
 * ready. A test fills the manager's tables and seeds the list and the file before it starts a run.
 * The later tests skip the run and call the control's apply and purge steps directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Data/Calendar/GoogleCalendarSyncTestSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::GoogleSyncTesting {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Priority = GoogleCalendarRequestPriority;

// An address doubles as the id of the account's main calendar, so `ada` below is sometimes the
// account and sometimes the calendar, and `token(ada, ada)` asks for the token of that main
// calendar.
constexpr const char* ada = "ada@example.com";
constexpr const char* bob = "bob@example.com";

// Holds the collaborators of one run and the handle of the run itself. The tests reach the results
// through the shared keys and through the same token store and cache that the control was given,
// so they must call `install()` again, not swap a member, when they need a new set.
class GoogleCalendarSyncRunTest : public CalendarTesting::CalendarTest {
 protected:
  GoogleCalendarSyncRunTest() { install(); }

  // Fresh collaborators, as each row of a table needs them; the cache counts its writes.
  // `cacheFile` in place of the cache's own file when given (one that cannot be written).
  void install(std::optional<std::filesystem::path> cacheFile = std::nullopt) {
    manager = std::make_shared<ScriptedAccountManager>();
    tokens = std::make_shared<SyncTokenStore>();
    auto options = EventCacheManager::Options::standard();
    if (cacheFile) options.eventCacheURL = *cacheFile;
    // The handler runs as part of a cache write, which makes it both the write counter and the
    // point where a test can interrupt a run. The count goes up before the comparison, so the
    // first write is 1 and a `cancelAtWrite` of 0 matches none.
    options.widgetSaveHandler = [this](const std::vector<ZelCore::Event>&) {
      ++writes;
      if (writes == cancelAtWrite) running.cancel();
    };
    cache = std::make_shared<EventCacheManager>(std::move(options));
    writes = 0;
    cancelAtWrite = 0;
    // Starts from the current defaults and replaces three entries, so the other dependencies set
    // up by the base fixture stay in force.
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    values.set<SyncTokenStoreKey>(tokens);
    values.set<EventCacheManagerKey>(cache);
    Platform::DependencyValues::setProcessDefault(values);
  }

  void start(bool reportsProgress, Priority priority = Priority::normal) {
    // The handle is stored before the loop is turned, because the cache's save handler cancels the
    // run through it.
    running = Platform::spawn(loop.executor(), control->syncCalendars(reportsProgress, priority));
    // Returns once nothing more can run without time passing. A run that reports progress is then
    // still waiting out its two seconds with the done status showing, so such a test has to
    // advance the clock or cancel before the run finishes.
    loop.runUntilIdle();
  }
  std::optional<std::string> token(const std::string& email, const std::string& calendarID) {
    return loop.runToCompletion(tokens->token(email, calendarID));
  }
  std::vector<std::string> cachedIDs() { return CalendarTesting::ids(loop.runToCompletion(cache->loadCachedEvents())); }
  GoogleCalendarSyncStatus status() const { return Platform::Shared(SharedKeys::googleCalendarSyncStatus).value(); }
  // Takes the messages of the control's own log category. Account names, calendar ids and error
  // texts appear in them as `<private>`, so the expected lines can't tell which account failed;
  // the tests check that through events and tokens.
  std::vector<std::string> syncErrors(const Platform::LogRecorder& log) const {
    std::vector<std::string> lines;
    for (const auto& entry : log.entries("GoogleCalendarControl")) lines.push_back(entry.message);
    return lines;
  }

  std::shared_ptr<ScriptedAccountManager> manager;
  std::shared_ptr<SyncTokenStore> tokens;
  std::shared_ptr<EventCacheManager> cache;
  // Made once, before the constructor body calls `install()`, and kept when a table row installs
  // fresh collaborators. The tests therefore depend on the control looking up its dependencies
  // when it works and not holding on to those present at its construction.
  std::shared_ptr<GoogleCalendarControl> control = std::make_shared<GoogleCalendarControl>();
  Platform::TaskHandle<void> running;
  int writes = 0;
  int cancelAtWrite = 0;  // the cache write during which the run is cancelled; 0 for none
};

// Expected status of a run that has begun. The middle flag stays true even with `isDone` set,
// since the finished counts remain on show until the status goes idle.
GoogleCalendarSyncStatus statusOf(std::vector<AccountSyncProgress> accounts, bool isDone = false) {
  return {std::move(accounts), true, isDone};
}

TEST_F(GoogleCalendarSyncRunTest, TheStatusCountsEachAccountsCalendarsAndGoesIdleTwoSecondsAfterTheEnd) {
  manager->accounts = {storedAccount(ada), storedAccount(bob)};
  manager->calendarCounts = {{ada, 2}};  // bob's calendar list fails in the counting pass
  manager->fetches[ada] = {.outcomes = {{"c0", success({})}, {"c1", success({})}},
                           .meanwhile = [](const GoogleAccountManager::FetchProgress& progress) {
                             progress("carol@example.com", 7, 7);  // no entry: changes nothing
                           }};
  manager->fetches[bob] = {.outcomes = {{"c0", success({})}}};
  const Platform::LogRecorder log;

  start(true, Priority::userInitiated);

  const AccountSyncProgress adaAt0{ada, 0, 2}, adaAt1{ada, 1, 2}, adaAt2{ada, 2, 2};
  // Ada's two calendars give three reports (0, 1, 2) and bob's one gives two (0, 1), five
  // snapshots in all. Bob's total stays 0 although his fetch reports a total of 1: totals come
  // from the counting pass, and a fetch moves the finished count alone. The fourth snapshot, taken
  // after the report for carol, shows that an unknown account adds no entry.
  EXPECT_THAT(manager->seen, ElementsAre(statusOf({adaAt0, {bob, 0, 0}}), statusOf({adaAt1, {bob, 0, 0}}),
                                         statusOf({adaAt2, {bob, 0, 0}}), statusOf({adaAt2, {bob, 0, 0}}),
                                         statusOf({adaAt2, {bob, 1, 0}})));
  EXPECT_EQ(manager->fetched, (std::vector<std::pair<std::string, Priority>>{{ada, Priority::userInitiated},
                                                                              {bob, Priority::userInitiated}}));
  EXPECT_EQ(status(), statusOf({adaAt2, {bob, 1, 0}}, true));
  // 1.9 s is still inside the wait and the next 0.1 s completes the two seconds, which pins the
  // length from both sides.
  advance(1.9);
  EXPECT_TRUE(status().isDone);
  advance(0.1);
  EXPECT_EQ(status(), GoogleCalendarSyncStatus::idle());
  EXPECT_TRUE(running.isFinished());
  // Bob's failed count costs him his total and nothing else: it is neither logged nor raised as a
  // warning, and his events are still fetched.
  EXPECT_THAT(syncErrors(log), IsEmpty());
  EXPECT_EQ(Platform::Shared(SharedKeys::warning).value(), std::nullopt);
}

TEST_F(GoogleCalendarSyncRunTest, CancellingTheFinalWaitGoesIdleAtOnceAndARunWithoutProgressLeavesTheStatus) {
  manager->accounts = {storedAccount(ada)};
  manager->calendarCounts = {{ada, 1}};
  manager->fetches[ada] = {.outcomes = {{"c0", success({})}}};
  start(true);
  ASSERT_TRUE(status().isDone);
  running.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(running.isFinished());
  EXPECT_EQ(status(), GoogleCalendarSyncStatus::idle());
  // Cancelling ends the wait early but is not an error of the run, so the handle holds a normal
  // result and no exception.
  EXPECT_NO_THROW(running.resultNow());

  // Another run's state stays as it is while a run without progress goes by.
  const auto other = statusOf({{bob, 1, 3}});
  Platform::Shared(SharedKeys::googleCalendarSyncStatus).set(other);
  start(false);
  EXPECT_TRUE(running.isFinished());
  EXPECT_EQ(status(), other);
  // One calendar gives the reports 0 and 1. The second run hands over no progress callback, so the
  // scripted fetch leaves its loop before it records a snapshot.
  EXPECT_THAT(manager->seen.size(), 2U) << "two reports of the first run only";
}

TEST_F(GoogleCalendarSyncRunTest, WithoutAccountsOrWithAnUnreadableListNothingChanges) {
  struct Row {
    const char* name;
    bool unreadable;
    std::vector<std::string> logged;
  };
  const Row rows[] = {{"no account", false, {}},
                      {"the keyring cannot be read", true, {"performIncrementalSync failed: <private>"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    install();
    manager->accountsUnreadable = row.unreadable;
    const auto before = statusOf({{bob, 1, 3}});
    Platform::Shared(SharedKeys::googleCalendarSyncStatus).set(before);
    // A recorder per row keeps the lines of one row out of the next row's comparison.
    const Platform::LogRecorder log;
    start(true);
    // Progress was asked for, yet the run is over without the clock moving: with no accounts to
    // sync there is no done status to show and no wait after it.
    EXPECT_TRUE(running.isFinished());
    EXPECT_EQ(status(), before);
    EXPECT_THAT(manager->fetched, IsEmpty());
    EXPECT_EQ(syncErrors(log), row.logged);
  }
}

TEST_F(GoogleCalendarSyncRunTest, AFailedAccountIsLoggedOnceAndTheNextOneIsStillApplied) {
  manager->accounts = {storedAccount(ada), storedAccount(bob)};
  // The script has a result and a token ready but throws before returning them, so neither may
  // turn up afterwards, not even in part.
  manager->fetches[ada] = {.outcomes = {{ada, success({googleEvent("a1", ada, ada, now())}, {}, "ada-token")}},
                           .fails = true};
  manager->fetches[bob] = {.outcomes = {{bob, success({googleEvent("b1", bob, bob, now())}, {}, "bob-token")}}};
  const Platform::LogRecorder log;

  start(false);

  EXPECT_THAT(liveIDs(), ElementsAre("b1"));
  EXPECT_THAT(cachedIDs(), ElementsAre("b1"));
  EXPECT_EQ(token(ada, ada), std::nullopt);
  EXPECT_EQ(token(bob, bob), "bob-token");
  EXPECT_THAT(syncErrors(log), ElementsAre("Incremental sync failed for account <private>: <private>"));
}

TEST_F(GoogleCalendarSyncRunTest, AnAccountRemovedWhileItWasFetchedGetsNothingAppliedOrStored) {
  manager->accounts = {storedAccount(ada), storedAccount(bob)};
  // The account disappears after its fetch has started and before the result comes back, so a list
  // of accounts read at the start of the run is not enough to decide what to apply. The lambda
  // captures a raw pointer because it is stored inside the manager; a shared pointer there would
  // keep the manager alive through itself.
  manager->fetches[ada] = {.outcomes = {{ada, success({googleEvent("a1", ada, ada, now())}, {}, "ada-token")}},
                           .meanwhile = [manager = manager.get()](const auto&) { manager->remove(ada); }};
  manager->fetches[bob] = {.outcomes = {{bob, success({googleEvent("b1", bob, bob, now())}, {}, "bob-token")}}};

  start(false);

  EXPECT_THAT(liveIDs(), ElementsAre("b1"));
  EXPECT_THAT(cachedIDs(), ElementsAre("b1"));
  EXPECT_EQ(token(ada, ada), std::nullopt);
  EXPECT_EQ(token(bob, bob), "bob-token");
}

// The run is cancelled during one write of the cache file, which shows what had been stored by
// then: a calendar's token only after its result (for an expired token, after the purge and the
// full result) reached the file.
TEST_F(GoogleCalendarSyncRunTest, ATokenIsStoredOnlyOnceItsResultIsInTheFile) {
  struct Row {
    const char* name;
    int cancelAtWrite;
    std::optional<std::string> primaryToken, workToken;
  };
  // The writes of a run come in this order: 1 is the main calendar's result, 2 the purge of
  // "work", 3 its full result. Cancelled at 2 or 3, the run has already stored t1 but not t2, so a
  // later sync can't continue "work" from a state the file may lack.
  const Row rows[] = {{"during the first result", 1, std::nullopt, std::nullopt},
                      {"during the purge", 2, "t1", std::nullopt},
                      {"during the full result", 3, "t1", std::nullopt},
                      {"not at all", 0, "t1", "t2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    install();
    const auto leftover = googleEvent("gone", "work", ada, now());
    const auto otherCalendar = googleEvent("kept", "home", ada, now());
    setLive({leftover, otherCalendar});
    loop.runToCompletion(cache->saveEvents({leftover, otherCalendar}));
    // Seeding the file was itself a write. The count goes back to 0 and the cancel point is set
    // only now, so that write 1 is the run's first.
    writes = 0;
    cancelAtWrite = row.cancelAtWrite;
    manager->accounts = {storedAccount(ada)};
    // The outcome names its own calendar, "work", while the pair that carries it is keyed by
    // another id. The purge and the token have to follow the id in the outcome, and the checks
    // below look under both.
    GoogleCalendarIncrementalSyncOutcome expired{GoogleCalendarIncrementalSyncOutcome::TokenExpired{
        "work", ada, {{googleEvent("w1", "work", ada, now())}, {}, "t2"}}};
    manager->fetches[ada] = {
        .outcomes = {{ada, success({googleEvent("p1", ada, ada, now())}, {}, "t1")}, {"the pair's own id", expired}}};

    start(false);

    ASSERT_TRUE(running.isFinished());
    EXPECT_EQ(token(ada, ada), row.primaryToken);
    EXPECT_EQ(token(ada, "work"), row.workToken);
    EXPECT_EQ(token(ada, "the pair's own id"), std::nullopt);
    if (row.cancelAtWrite == 0) {
      EXPECT_EQ(writes, 3) << "one write per result and one for the purge";
      // "gone" is missing from the full result but is not listed as cancelled either, so the purge
      // is what removes it. "kept" sits in a calendar the run did not fetch and stays.
      EXPECT_THAT(liveIDs(), ElementsAre("kept", "p1", "w1"));
      EXPECT_THAT(cachedIDs(), testing::UnorderedElementsAre("kept", "p1", "w1"));
    }
  }
}

// The cache file cannot be written (its folder became a plain file, as a full disk refuses a
// write): the result does not land, its token stays unstored, and the next sync, once the file can
// be written again, brings the cancellation again.
TEST_F(GoogleCalendarSyncRunTest, AFailedCacheWriteStoresNoTokenSoTheNextSyncBringsTheChangeAgain) {
  const auto folder = SharedKeys::appGroupFileURL("blocked");
  const auto file = folder / "allEvents.json";
  std::filesystem::create_directories(folder);
  install(file);
  const auto cancelled = googleEvent("gone", ada, ada, now());
  const auto kept = googleEvent("kept", ada, ada, now().addingTimeInterval(3600));
  setLive({cancelled, kept});
  loop.runToCompletion(cache->saveEvents({cancelled, kept}));
  // The bytes are kept so the file can be put back as it was. A plain file then takes the folder's
  // name, which makes every write below that path fail.
  const std::string onDisk = *Platform::readFileIfExists(file);
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  manager->accounts = {storedAccount(ada)};
  manager->fetches[ada] = {.outcomes = {{ada, success({}, {"gone"}, "after-gone")}}};
  const Platform::LogRecorder log;

  start(false);

  ASSERT_TRUE(running.isFinished());
  EXPECT_NO_THROW(running.resultNow());
  EXPECT_EQ(token(ada, ada), std::nullopt);
  // The list still matches the old file, so the file has to accept a result before the list
  // changes. The other order would show a deletion that a restart would undo.
  EXPECT_THAT(liveIDs(), ElementsAre("gone", "kept")) << "nothing applied that the file did not take";
  EXPECT_THAT(syncErrors(log), ElementsAre("Failed to apply the sync of calendar <private> of account <private>: <private>"));

  // The disk has room again and still holds what it held.
  std::filesystem::remove(folder);
  Platform::writeFileAtomically(file, onDisk);
  // The scripted fetch gives the same answer whatever token is stored. What shows that the service
  // would send the change again is the missing token checked above; this run shows that the
  // repeated change then lands.
  start(false);

  EXPECT_EQ(token(ada, ada), "after-gone");
  EXPECT_THAT(liveIDs(), ElementsAre("kept"));
  EXPECT_THAT(CalendarTesting::ids(EventCacheManager::decodeCacheFile(*Platform::readFileIfExists(file))),
              ElementsAre("kept"));
}

// One invitation in two connected accounts carries one Google id in both; a cancellation
// reported by one calendar takes only that calendar's copy, in "allEvents" and in the file.
TEST_F(GoogleCalendarSyncRunTest, ACancellationTakesOnlyTheReportingCalendarsCopy) {
  struct Row {
    const char* name;
    std::string reporter, calendar;
    std::vector<std::string> left;
  };
  // Two ids are cancelled each time: "invitation" matches an event's own id, and "series" matches
  // "series-1" through its `recurringEventId`. Only the last row names the calendar that holds
  // both, so there two events go and "bob-own" is left. In the other rows nothing matches, yet the
  // token is stored, since the result was handled in full.
  const Row rows[] = {{"the other account", bob, bob, {"invitation", "series-1", "bob-own"}},
                      {"another calendar of the same account", ada, "work", {"invitation", "series-1", "bob-own"}},
                      {"the calendar that holds it", ada, ada, {"bob-own"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    install();
    const auto invitation = googleEvent("invitation", ada, ada, now());
    const auto instance = googleEvent("series-1", ada, ada, now().addingTimeInterval(3600), "series");
    const auto bobsOwn = googleEvent("bob-own", bob, bob, now().addingTimeInterval(7200));
    setLive({invitation, instance, bobsOwn});
    loop.runToCompletion(cache->saveEvents({invitation, instance, bobsOwn}));
    manager->accounts = {storedAccount(row.reporter)};
    manager->fetches[row.reporter] = {.outcomes = {{row.calendar, success({}, {"invitation", "series"}, "t")}}};

    start(false);

    EXPECT_EQ(liveIDs(), row.left);
    EXPECT_EQ(cachedIDs(), row.left);
    EXPECT_EQ(token(row.reporter, row.calendar), "t");
  }
}

// -- Applying one result.

class GoogleSyncResultApplicationTest : public GoogleCalendarSyncRunTest {
 protected:
  // Applies a result without a run around it: no account list, no fetch and no token. The calendar
  // and the account are both `ada`, which is where most events in these tests are placed.
  void apply(std::vector<ZelCore::Event> changed, std::vector<std::string> cancelled) {
    loop.runToCompletion(
        control->applyCalendarSyncResult({std::move(changed), std::move(cancelled), std::nullopt}, ada, ada));
  }
  std::map<std::string, Platform::Date> pending() const {
    return Platform::Shared(SharedKeys::pendingGoogleEventCreations).value();
  }
};

TEST_F(GoogleSyncResultApplicationTest, AFreshInstanceOfACancelledSeriesIsSparedForLessThan120Seconds) {
  struct Row {
    const char* name;
    double age;
    bool spared;
  };
  // The age is the time since the event's entry in the pending creations. At 119 s the cancelled
  // series leaves the fresh instance alone; at exactly 120 s it goes, so the limit itself is
  // already too old.
  const Row rows[] = {{"119 s old", 119, true}, {"120 s old", 120, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    install();
    const auto fresh = googleEvent("fresh-instance", ada, ada, now(), "series");
    // Belongs to the same series but has no pending entry, so the cancellation removes it in both
    // rows.
    const auto older = googleEvent("older-instance", ada, ada, now().addingTimeInterval(3600), "series");
    const auto ownCancelled = googleEvent("own", ada, ada, now());
    setLive({fresh, older, ownCancelled});
    // "own" is just 30 s old, well inside the limit, and still goes: the grace covers an instance
    // reached through its series, not an event whose own id is cancelled. An entry leaves the
    // pending map together with its event.
    Platform::Shared(SharedKeys::pendingGoogleEventCreations)
        .set({{ZelCore::googleEventKey(ada, "fresh-instance"), now().addingTimeInterval(-row.age)},
              {ZelCore::googleEventKey(ada, "own"), now().addingTimeInterval(-30)}});

    apply({}, {"series", "own"});

    EXPECT_EQ(liveIDs(), row.spared ? std::vector<std::string>{"fresh-instance"} : std::vector<std::string>{});
    EXPECT_EQ(pending().contains(ZelCore::googleEventKey(ada, "fresh-instance")), row.spared);
    EXPECT_FALSE(pending().contains(ZelCore::googleEventKey(ada, "own"))) << "its own id was cancelled";
  }
}

TEST_F(GoogleSyncResultApplicationTest, AnEmptyResultWritesNothingAndPrunesNothing) {
  setLive({googleEvent("a", ada, ada, now())});
  // Ten minutes is far past the 120 s limit, so this entry would be due for pruning if an empty
  // result got that far.
  Platform::Shared(SharedKeys::pendingGoogleEventCreations).set({{"old", now().addingTimeInterval(-600)}});
  const auto revision = Platform::Shared(SharedKeys::allEvents).value().revision();
  apply({}, {});
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(pending().contains("old"));
  EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value().revision(), revision);
}

TEST_F(GoogleSyncResultApplicationTest, ACancelledSeriesLeavesTheFileForGoodInOneWrite) {
  const auto first = googleEvent("s1", ada, ada, now(), "series");
  const auto second = googleEvent("s2", ada, ada, now().addingTimeInterval(86400), "series");
  const auto single = googleEvent("single", ada, ada, now().addingTimeInterval(7200));
  setLive({first, second, single});
  loop.runToCompletion(cache->saveEvents({first, second, single}));
  writes = 0;
  auto renamed = single;
  renamed.title = "Renamed";

  apply({renamed}, {"series"});

  // The rename and the removal of both instances share one write, so the file does not pass
  // through a state with half of the result.
  EXPECT_EQ(writes, 1);
  EXPECT_THAT(liveIDs(), ElementsAre("single"));
  EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value()[0].title, "Renamed");
  // A new manager with the standard options reads the same file, so this is what a restart would
  // load and not something the first manager still holds in memory.
  const auto relaunched = loop.runToCompletion(std::make_shared<EventCacheManager>()->loadCachedEvents());
  ASSERT_THAT(CalendarTesting::ids(relaunched), ElementsAre("single"));
  EXPECT_EQ(relaunched[0].title, "Renamed");
}

TEST_F(GoogleSyncResultApplicationTest, ResultsMergeByOccurrenceAndLeaveTheListAloneWhenNothingChanges) {
  const auto listed = googleEvent("listed-id", ada, ada, now());
  // Differs from the listed event in id and title alone, so it counts as the same occurrence. The
  // listed id survives, since other parts may refer to it, and the new title is taken over.
  // Passing it twice must not add a second event.
  auto sameOccurrence = listed;
  sameOccurrence.id = "other-id";
  sameOccurrence.title = "New title";
  const auto local = CalendarTesting::event("local", "local-uid", now());
  setLive({listed, local});

  apply({sameOccurrence, sameOccurrence}, {});
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  EXPECT_THAT(liveIDs(), ElementsAre("listed-id", "local"));
  EXPECT_EQ(events[0].title, "New title");

  auto again = events[0];
  // With the title already merged, the id is the one difference left, and a merge ignores it.
  // "unknown" matches no event, so nothing is left to change and the list must keep its storage.
  again.id = "other-id";
  apply({again}, {"unknown"});
  EXPECT_TRUE(Platform::Shared(SharedKeys::allEvents).value().sharesStorageWith(events))
      << "the same content leaves the collection untouched";
}

TEST_F(GoogleSyncResultApplicationTest, APurgeTakesOneCalendarOfOneAccountByIdOnly) {
  const auto purged = googleEvent("w1", "work", ada, now(), "series");
  // Present in the file but not in the live list, so the purge has to search the file itself and
  // not just drop what it found live.
  const auto cachedOnly = googleEvent("w2", "work", ada, now().addingTimeInterval(3600));
  const auto otherCalendar = googleEvent("h1", "home", ada, now().addingTimeInterval(7200));
  // Shares the calendar id, the `eventID` and the series with the purged event and differs by
  // account. Matching on any of those without the account would delete bob's copy.
  auto sameInvitationElsewhere = googleEvent("b1", "work", bob, now());
  sameInvitationElsewhere.eventID = purged.eventID;  // one invitation in two accounts
  sameInvitationElsewhere.recurringEventId = "series";
  const auto local = CalendarTesting::event("local", "local-uid", now());
  setLive({purged, otherCalendar, sameInvitationElsewhere, local});
  loop.runToCompletion(cache->saveEvents({purged, cachedOnly, otherCalendar, sameInvitationElsewhere, local}));

  loop.runToCompletion(control->purgeCalendarEvents("work", ada));

  EXPECT_THAT(liveIDs(), ElementsAre("h1", "b1", "local"));
  EXPECT_THAT(cachedIDs(), testing::UnorderedElementsAre("h1", "b1", "local"));

  // A calendar without events changes nothing.
  writes = 0;
  // Nothing matches, so the file is not rewritten, in the same way as for an empty result.
  loop.runToCompletion(control->purgeCalendarEvents("empty", ada));
  EXPECT_EQ(writes, 0);
  EXPECT_THAT(liveIDs(), ElementsAre("h1", "b1", "local"));
}

}  // namespace
}  // namespace Vorna::GoogleSyncTesting
