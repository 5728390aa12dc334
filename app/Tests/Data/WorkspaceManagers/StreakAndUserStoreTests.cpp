/*
 * Checks how daily completions become a streak, how the user's profile stays the same in the
 * database, the shared key and the cloud, and what a sign-out wipe removes. The fixtures build on
 * one another: one pins clock and time zone, the streak and user fixtures extend it, and the wipe
 * fixture adds a seeded workspace on top of the user one. Clock, zone and dependency values are
 * process-wide, so the zone has to be pinned before a local date is built. As in the other store
 * tests, taking `log` empties it, and an empty take means that nothing was sent to the cloud.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDDailyProgress.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDStreak.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using testing::ElementsAre;
using Vorna::DailyProgress;
using Vorna::Streak;
using Vorna::UserInfo;
using Vorna::SharedKeys::currentStreak;
using Vorna::SharedKeys::dailyProgressHistory;
using Vorna::Testing::WorkspaceFixture;

// A fixture whose clock shows `clock` and whose zone the test pins.
struct DayFixture : WorkspaceFixture {
  // Tests move time by writing through this pointer. The date source holds its own copy of the
  // pointer, so the value it reads stays alive as long as the source does.
  std::shared_ptr<Platform::Date> clock = std::make_shared<Platform::Date>(0.0);
  DayFixture() {
    // Starts from the current defaults and replaces the date source alone, so the other values
    // stay as they were.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([clock = clock] { return *clock; }));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The zone is process-wide: without this reset, later tests would run in the last zone pinned
  // here.
  ~DayFixture() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // Call this before `local` or `dayStart`, which read the zone at the moment they are called.
  static void pinZone(const char* zone) { Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zone)); }
  // A wall-clock moment in the pinned zone.
  static Platform::Date local(int year, int month, int day, int hour, int minute = 0) {
    Platform::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return *Platform::Calendar::current().dateFrom(c);
  }
  static Platform::Date dayStart(int year, int month, int day) { return local(year, month, day, 0); }
  // Reading also creates the stored streak when there is none, which is why some tests call this
  // and drop the result.
  Streak streak() { return await(db->fetchStreak()); }
};

struct StreakStore : DayFixture {
  // Completions are ignored while this setting is off, so it has to be on before a test records
  // one.
  void SetUp() override { Platform::Shared(Vorna::SharedKeys::showStreak).set(true); }
  // Passing false for `completed` takes one completion back from the day of `moment`.
  void completeAt(Platform::Date moment, bool completed = true) {
    *clock = moment;
    await(streaks.recordCompletion(completed));
  }
};

// Each zone's own midnight decides the day: just before and just after it are two days.
TEST_F(StreakStore, CompletionsAcrossLocalMidnightExtendTheStreakInEveryZone) {
  for (const auto* zone : {"UTC", "Pacific/Auckland", "America/New_York", "Asia/Kolkata"}) {
    SCOPED_TRACE(zone);
    pinZone(zone);
    // Clears what the previous zone left behind, so that each round starts counting from nothing.
    await(streaks.deleteAllStreakData());

    // This completion and the next are two minutes apart but fall on two local dates, 9 and 10
    // March, so the streak goes from 1 to 2.
    completeAt(local(2024, 3, 9, 23, 59));
    EXPECT_EQ(streak().currentCount, 1);
    EXPECT_EQ(streak().lastStreakDate, dayStart(2024, 3, 9));
    // New York springs forward on 10 March: the day has 23 hours and is still one day.
    completeAt(local(2024, 3, 10, 0, 1));
    EXPECT_EQ(streak().currentCount, 2);
    EXPECT_EQ(streak().bestCount, 2);
    completeAt(local(2024, 3, 10, 12));  // the same day again: counted once
    EXPECT_EQ(streak().currentCount, 2);
    EXPECT_EQ(await(streaks.todayCompletedCount()), 2);

    // Taking both back brings today below the threshold: the extension is taken back.
    completeAt(local(2024, 3, 10, 13), false);
    // One of the day's two completions is left, which still meets the threshold, so the streak
    // holds.
    EXPECT_EQ(streak().currentCount, 2);
    completeAt(local(2024, 3, 10, 14), false);
    // With none left, 10 March no longer counts: the streak goes from 2 back to 1 and its last day
    // back to 9 March. The best count is a record and is not lowered.
    EXPECT_EQ(streak().currentCount, 1);
    EXPECT_EQ(streak().lastStreakDate, dayStart(2024, 3, 9));
    EXPECT_EQ(streak().bestCount, 2);
    completeAt(local(2024, 3, 10, 15), false);  // never below zero
    EXPECT_EQ(await(streaks.todayCompletedCount()), 0);

    // A gap of a day starts again; the best stays.
    completeAt(local(2024, 3, 12, 8));
    // The last streak day is 9 March, since the 10th was taken back, so 12 March does not follow
    // on from it and the count restarts at 1.
    EXPECT_EQ(streak().currentCount, 1);
    EXPECT_EQ(streak().bestCount, 2);

    const auto history = Platform::Shared(dailyProgressHistory).value();
    ASSERT_EQ(history.size(), 3u);  // one entry per day, newest first
    EXPECT_EQ(history[0].date, dayStart(2024, 3, 12));
    EXPECT_EQ(history[1].date, dayStart(2024, 3, 10));
    // A day whose completions were all taken back keeps its entry, with zero tasks. That is why
    // there are three entries: 12, 10 and 9 March.
    EXPECT_EQ(history[1].tasksCompleted, 0);
    // The published streak has to equal the stored one after this whole sequence.
    EXPECT_EQ(Platform::Shared(currentStreak).value(), streak());
  }
}

TEST_F(StreakStore, ThresholdAndSettingGateTheCount) {
  pinZone("Europe/Berlin");
  // A threshold of 0 is turned down without any call being sent.
  await(streaks.setThreshold(0));
  EXPECT_TRUE(log->take().empty());
  await(streaks.setThreshold(3));
  completeAt(local(2024, 10, 27, 9));  // Berlin falls back that day
  completeAt(local(2024, 10, 27, 10));
  // Two completions are below the threshold of 3, so the streak does not start yet.
  EXPECT_EQ(streak().currentCount, 0);
  EXPECT_FALSE(await(streaks.isTodayThresholdReached()));
  // The third completion comes after the clocks went back. The day has 25 hours, and all three
  // still belong to it.
  completeAt(local(2024, 10, 27, 23, 30));
  EXPECT_EQ(streak().currentCount, 1);
  EXPECT_TRUE(await(streaks.isTodayThresholdReached()));

  Platform::Shared(Vorna::SharedKeys::showStreak).set(false);
  log->take();
  // With the setting off, a completion is neither sent nor added to the day's count.
  completeAt(local(2024, 10, 28, 9));
  EXPECT_TRUE(log->take().empty());
  EXPECT_EQ(await(streaks.todayCompletedCount()), 0);
}

TEST_F(StreakStore, ValidationBreaksAStreakOlderThanYesterdayByCalendarDays) {
  pinZone("America/New_York");
  struct Case {
    Platform::Date last;
    Platform::Date now;
    std::int64_t count;
  };
  // The short day tells calendar days from elapsed hours. From the start of 9 March to 00:01 on 11
  // March just 47 hours and 1 minute pass, so a limit of 48 hours would keep the streak, yet the
  // dates are two days apart and it must break. A last day ahead of today, as after a clock
  // change, leaves the count alone.
  const std::vector<Case> cases{
      {dayStart(2024, 3, 9), local(2024, 3, 10, 23, 59), 4},  // yesterday, across the short day
      {dayStart(2024, 3, 9), local(2024, 3, 11, 0, 1), 0},    // the day before yesterday
      {dayStart(2024, 3, 11), local(2024, 3, 11, 8), 4},      // today
      {dayStart(2024, 3, 20), local(2024, 3, 11, 8), 4},      // a date ahead of today
  };
  (void)streak();  // the stored streak the cases write into
  for (const auto& c : cases) {
    await(db->updateStreak(Streak("s", 4, 6, c.last, 1)));
    *clock = c.now;
    await(streaks.validateStreak());
    EXPECT_EQ(streak().currentCount, c.count);
    EXPECT_EQ(streak().bestCount, 6);
    // A broken streak loses its last day together with its count, while the best count of 6 stays.
    EXPECT_EQ(streak().lastStreakDate.has_value(), c.count != 0);
  }
}

TEST_F(StreakStore, RemoteStreaksMergeAndRemoteDaysReachTheHistory) {
  pinZone("UTC");
  // Only the published key gets the local streak; the stored row is still the fresh one. The merge
  // therefore has to read the key to arrive at 5.
  Platform::Shared(currentStreak).set(Streak("local", 5, 5, dayStart(2024, 1, 2), 1));
  (void)streak();
  await(streaks.applyRemoteStreak(Streak("remote", 2, 7, std::nullopt, 2)));
  const auto merged = Platform::Shared(currentStreak).value();
  // The merge takes the id and the last value from the remote streak, keeps the current count 5
  // over 2, raises the best count from 5 to 7, and keeps the local last day because the remote one
  // has none.
  EXPECT_EQ(merged, Streak("remote", 5, 7, dayStart(2024, 1, 2), 2));
  EXPECT_EQ(streak().currentCount, 5);

  // Two entries fall on 3 January at different hours. A deletion for that day has to remove both,
  // while the entry of 2 January stays.
  Platform::Shared(dailyProgressHistory)
      .set({DailyProgress("a", local(2024, 1, 3, 9), 1), DailyProgress("b", local(2024, 1, 3, 18), 2),
            DailyProgress("c", dayStart(2024, 1, 2), 4)});
  // Another device's record of a day this device holds under its own id: nothing changes here.
  await(db->addDailyProgress(DailyProgress("mine", dayStart(2024, 1, 3), 2)));
  // The day matches but the id does not, so neither the row nor the history may change.
  await(streaks.applyRemoteProgressDeletion(DailyProgress("theirs", local(2024, 1, 3, 12), 1)));
  EXPECT_TRUE(await(db->fetchDailyProgress(local(2024, 1, 3, 12))));
  EXPECT_EQ(Platform::Shared(dailyProgressHistory).value().size(), 3u);
  // The removal of that very record deletes it and the day's history entries, and no cloud
  // document of the day.
  await(streaks.applyRemoteProgressDeletion(DailyProgress("mine", local(2024, 1, 3, 12), 2)));
  EXPECT_FALSE(await(db->fetchDailyProgress(local(2024, 1, 3, 12))));
  const auto history = Platform::Shared(dailyProgressHistory).value();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].id, "c");
  EXPECT_TRUE(log->take().empty());

  // A remote day without a local record reaches only the history.
  await(streaks.applyRemoteDailyProgress(DailyProgress("r", local(2024, 1, 5, 7), 3)));
  EXPECT_FALSE(await(db->fetchDailyProgress(local(2024, 1, 5, 7))));
  // The entry arrives with the time 07:00 and is published under the start of its day, ahead of
  // the older entry.
  EXPECT_EQ(Platform::Shared(dailyProgressHistory).value()[0].date, dayStart(2024, 1, 5));
  EXPECT_TRUE(log->take().empty());
}

struct UserStore : DayFixture {
  // Builds a profile whose email and other text fields derive from `id`, so records with the same
  // arguments compare equal.
  UserInfo record(std::string id, std::int64_t completed = 0) {
    return UserInfo(std::map<std::string, bool>{}, completed, id + "@example.com", false, id, Platform::Date(100), "",
                    std::nullopt, id);
  }
};

TEST_F(UserStore, UpsertRemoteApplyAndDeletionKeepStoreAndKeyInStep) {
  await(users.upsertUserInfo(record("u", 1)));
  EXPECT_EQ(await(db->fetchUserInfo()).size(), 1u);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().completedTasks, 1);

  userCloud->fail = true;
  Platform::LogRecorder recorder;
  // The row is written before the upload, so it already holds 2 when the cloud fails. The key is
  // published after a successful upload and stays at 1. The failure ends up in the log and not in
  // an exception.
  await(users.upsertUserInfo(record("u", 2)));  // never fails
  EXPECT_EQ(await(db->fetchUserInfo())[0].completedTasks, 2);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().completedTasks, 1);
  ASSERT_EQ(recorder.entries("UserDatabase").size(), 1u);
  EXPECT_EQ(recorder.entries("UserDatabase")[0].message, "Error saving user info");
  userCloud->fail = false;
  log->take();

  // A record from the cloud reaches both store and key and is not uploaded again.
  await(users.applyRemoteUserInfo(record("u", 9)));
  EXPECT_EQ(await(db->fetchUserInfo())[0].completedTasks, 9);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().completedTasks, 9);
  EXPECT_TRUE(log->take().empty());

  *clock = Platform::Date(5000);
  // The clock reads 5000 at this point, so a stored 42 can only be the date passed in.
  await(users.updateMemberSince(Platform::Date(42)));
  EXPECT_EQ(await(db->fetchUserInfo())[0].memberSince, Platform::Date(42));
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().memberSince, Platform::Date(42));

  await(users.deleteUserInfo());
  await(db->save());
  EXPECT_TRUE(await(db->fetchUserInfo()).empty());
  // Deletion leaves a blank profile with an empty id in the key, not the old user's data.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::userInfo).value().id, "");
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::userInfo).value().hadChanges);

  await(users.updateBadges());  // no app-store receipt on Linux: nothing is granted
  EXPECT_TRUE(await(db->fetchUserInfo()).empty());
}

// A data folder keeps the profile it made at its first start (no account yet) until a sign-in:
// the signed-in account's profile, at the sign-in or from the cloud, then takes that record's
// place, so the next start reads the account's name, not the first start's empty one.
TEST_F(UserStore, TheAccountsProfileTakesThePlaceOfTheFirstStartsRecord) {
  // Both ways run the same checks, because the account's record may arrive by either one first.
  const std::vector<std::pair<const char*, std::function<void(UserInfo)>>> ways = {
      {"the sign-in's upsert", [&](UserInfo info) { await(users.upsertUserInfo(std::move(info))); }},
      {"the cloud's record applied", [&](UserInfo info) { await(users.applyRemoteUserInfo(std::move(info))); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    // Empties the store again, so that the next load makes a first-start record with an empty id
    // instead of finding the previous round's account.
    await(users.deleteUserInfo());
    await(db->save());
    const UserInfo firstStart = await(users.loadUserInfo());
    ASSERT_EQ(firstStart.id, "");
    UserInfo account = record("u", 3);
    account.userName = "Ada Lovelace";
    way(account);
    const auto stored = await(db->fetchUserInfo());
    // Exactly one row shows that the account's record replaced the first start's and was not added
    // beside it.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, "u");
    EXPECT_EQ(stored[0].userName, "Ada Lovelace");
    EXPECT_EQ(await(users.loadUserInfo()).userName, "Ada Lovelace") << "the next start's name";
  }
}

// A record that carries the recovery code (the cloud's, opened) is stored and published without
// it, whichever way it arrives; a code stored by an older version is not published either.
TEST_F(UserStore, NoStoredOrPublishedRecordKeepsTheRecoveryCode) {
  const auto withCode = [this](std::int64_t completed) {
    auto info = record("u", completed);
    info.recoveryCode = "Q7xk2PzR9mVw4TnB8cLd3HfY6gJs1aEu";
    return info;
  };
  const auto stored = [this] { return await(db->fetchUserInfo())[0].recoveryCode; };
  const auto published = [] { return Platform::Shared(Vorna::SharedKeys::userInfo).value().recoveryCode; };
  // The last way sets the code inside the change itself, so the code has to be stripped after the
  // change has run, not from the record that was loaded before it.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"upsert", [&] { await(users.upsertUserInfo(withCode(1))); }},
      {"save", [&] { await(users.saveUserInfo(withCode(2))); }},
      {"apply remote", [&] { await(users.applyRemoteUserInfo(withCode(3))); }},
      {"change", [&] { await(users.changeUserInfo([](UserInfo& u) { u.recoveryCode = "typed"; })); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    way();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(published(), std::nullopt);
  }
  // Writes through the database directly, past the stripping that the user store does, so the row
  // really holds a code when it is loaded.
  await(db->updateUserInfo(withCode(4), true));  // as an older version stored it
  EXPECT_EQ(await(users.loadUserInfo()).recoveryCode, std::nullopt);
  EXPECT_EQ(published(), std::nullopt);
}

// Changing the record with one store turn stores, uploads and publishes what loading it, changing
// the copy and saving it do: with none stored, one stored, and an upload that fails.
TEST_F(UserStore, ChangingTheRecordDoesWhatLoadingThenSavingDoes) {
  struct Case {
    const char* name;
    std::optional<UserInfo> stored;
    bool uploadFails;
  };
  const std::vector<Case> cases = {
      {"none stored", std::nullopt, false},
      {"one stored", record("u", 4), false},
      {"one stored, the upload failing", record("u", 4), true},
  };
  // A missing count is taken as 0, so an empty store ends at 1 and a stored 4 ends at 5.
  const auto change = [](UserInfo& user) { user.completedTasks = user.completedTasks.value_or(0) + 1; };
  // What an operation leaves behind in the places that can be observed. Two operations count as
  // equal when all four fields match.
  struct Outcome {
    bool threw = false;
    std::vector<UserInfo> stored;
    UserInfo published = UserInfo::blank();
    std::vector<std::string> calls;
  };
  // Brings store, key, log and cloud to the same start before each operation. The order matters:
  // deleting the user resets the key, so the marker record is published after it; the log is
  // emptied after the setup's own writes; and the cloud is made to fail last, so that the setup
  // cannot fail.
  const auto run = [&](const Case& c, const std::function<Platform::Async<void>()>& operation) {
    await(users.deleteUserInfo());
    await(db->save());
    if (c.stored) await(db->addUserInfo(*c.stored));
    // This marker shows whether the operation published anything: if not, it is still in the key
    // afterwards.
    Platform::Shared(Vorna::SharedKeys::userInfo).set(record("published before"));
    log->take();
    userCloud->fail = c.uploadFails;
    Outcome outcome;
    try {
      await(operation());
    } catch (const std::exception&) {
      // An exception is kept as part of the outcome, since both ways have to agree on throwing as
      // well.
      outcome.threw = true;
    }
    userCloud->fail = false;
    outcome.stored = await(db->fetchUserInfo());
    outcome.published = Platform::Shared(Vorna::SharedKeys::userInfo).value();
    outcome.calls = log->take();
    return outcome;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The coroutine reaches its captures through the lambda object. That object lives in
    // `operation` until the wait inside `run` is over, so the references stay valid across the
    // suspensions.
    const auto plain = run(c, [&]() -> Platform::Async<void> {
      auto user = co_await users.loadUserInfo();
      change(user);
      co_await users.saveUserInfo(std::move(user));
    });
    const auto oneTurn = run(c, [&] { return users.changeUserInfo(change); });
    EXPECT_EQ(oneTurn.threw, plain.threw);
    EXPECT_EQ(oneTurn.stored, plain.stored);
    EXPECT_EQ(oneTurn.published, plain.published);
    EXPECT_EQ(oneTurn.calls, plain.calls);
    ASSERT_EQ(oneTurn.stored.size(), 1u);
    // This holds for the failing upload too: the row already has 4 + 1 = 5 when the upload fails.
    EXPECT_EQ(oneTurn.stored[0].completedTasks, c.stored ? 5 : 1);
  }
}

struct SignOutWipe : UserStore {
  // A signed-out user's workspace in every kind of record, with its shared keys and event cache.
  void seedWorkspace(Vorna::ModelActorDatabase& store) {
    await(store.addProject(makeProject("P")));
    await(store.addSection(makeSection("S", "P")));
    await(store.addArea(makeArea("A")));
    await(store.addUserInfo(record("u")));
    await(store.addTag(ZelCore::UserTag("t", "Tag", "FF0000", Platform::Date(1))));
    (void)await(store.fetchStreak());
    await(store.addDailyProgress(DailyProgress("d", Platform::Date(10), 2)));
    // The keys get content of their own, so that finding them empty after the wipe proves they
    // were cleared.
    Platform::Shared(Vorna::SharedKeys::allProjects).set({makeProject("P")});
    Platform::Shared(Vorna::SharedKeys::allAreas).set({makeArea("A")});
    Platform::Shared(Vorna::SharedKeys::allTags).set({ZelCore::UserTag("t", "Tag", "FF0000", Platform::Date(1))});
    Platform::Shared(currentStreak).set(Streak("s", 3, 3, std::nullopt, 1));
    Platform::Shared(dailyProgressHistory).set({DailyProgress("d", Platform::Date(10), 2)});
    Platform::writeFileAtomically(Vorna::SharedKeys::appGroupFileURL("allEvents.json"), "[]");
  }
  // Counts the rows inside a turn of the given store. The store is a parameter because one test
  // wipes a database other than the fixture's `db`.
  template <class Record>
  std::size_t countOf(Vorna::ModelActorDatabase& store) {
    return await(store.run([](Platform::ModelContext& c) { return c.fetchCount<Record>(); }));
  }
};

// The user's files outside the store, each seeded with content.
std::vector<std::pair<std::string, std::filesystem::path>> userFiles() {
  using Vorna::SharedKeys::appGroupFileURL;
  // Several of these files lie in nested cache folders, which have to be created before the files
  // can be written.
  const auto caches = Platform::AppPaths::cacheDirectory();
  return {
      {"last export", caches / "Export" / "AppData.json"},
      {"assistant thread", appGroupFileURL("aiChatThread.json")},
      {"assistant memory", appGroupFileURL("aiStaticUserMemory.txt")},
      {"cached person profiles", Vorna::SharedKeys::cachesFileURL("cachedPersonProfiles.json")},
      {"calendars list", appGroupFileURL("allCalendars.json")},
      {"calendar colours", appGroupFileURL("googleCalendarColors.json")},
      {"default event notifications", appGroupFileURL("defaultEventNotifications.json")},
      {"image cache", caches / "images" / "3f2a"},
      {"event cache", appGroupFileURL("allEvents.json")},
      {"a decrypted preview copy", caches / "attachment-previews" / "0D7E" / "Payslip.pdf"},
      {"a partial download", caches / "attachment-downloads" / "0D7F.part"},
  };
}

TEST_F(SignOutWipe, LeavesNoRecordOfTheUserAndSavesTheStore) {
  auto reminded = makeTask("T", "P");
  reminded.reminder = at(100'000);
  seed(reminded);
  tasks.scheduleTaskReminder(reminded, *reminded.reminder);
  seedWorkspace(*db);
  Platform::Shared(Vorna::SharedKeys::aiStaticUserMemory).set(std::string("Prefers mornings"));
  for (const auto& [name, file] : userFiles()) {
    // Files that are already there, such as the event cache written by `seedWorkspace`, keep their
    // content. The rest get a placeholder.
    if (std::filesystem::exists(file)) continue;
    std::filesystem::create_directories(file.parent_path());
    Platform::writeFileAtomically(file, "{}");
  }
  // A store moved aside by recovery: the user's only copy of damaged data.
  const auto aside = Vorna::SharedKeys::appGroupFileURL("default.store.unopened-20260101-120000") / "default.store";
  std::filesystem::create_directories(aside.parent_path());
  Platform::writeFileAtomically(aside, "damaged");
  const auto notifications = Platform::Dependency<Vorna::NotificationManagerProvider>{}()->center();
  // The reminder has to be pending now, or the empty list after the wipe would prove nothing.
  ASSERT_EQ(notifications->pendingNotificationRequests().size(), 1u);

  await(users.deleteAllLocalData());

  // The test does not save here, so a store without pending changes shows that the wipe saved its
  // own deletions.
  EXPECT_FALSE(await(db->run([](Platform::ModelContext& c) { return c.hasChanges(); })));
  EXPECT_EQ(countOf<Vorna::SDTaskDo>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDProject>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDProjectSection>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDArea>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDUserInfo>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDUserTag>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDStreak>(*db), 0u);
  EXPECT_EQ(countOf<Vorna::SDDailyProgress>(*db), 0u);
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::allTasks).value().empty());
  // The built-in lists are no record of the user: the sidebar keeps them.
  EXPECT_EQ(idsOf(Vorna::SharedKeys::allProjects), "inbox completed deleted");
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::allAreas).value().empty());
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::allTags).value().empty());
  EXPECT_TRUE(Platform::Shared(dailyProgressHistory).value().empty());
  EXPECT_EQ(Platform::Shared(currentStreak).value().currentCount, 0);
  EXPECT_TRUE(notifications->pendingNotificationRequests().empty());  // no reminder fires for the user
  for (const auto& [name, file] : userFiles()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::aiStaticUserMemory).value(), "");
  EXPECT_EQ(Platform::readFileIfExists(aside), "damaged");
  // The warning is shown when a step fails, so it has to stay unset after a complete wipe.
  EXPECT_FALSE(Platform::Shared(Vorna::SharedKeys::warning).value());
}

// A file that cannot be removed (a folder with content stands in its place) fails the wipe
// visibly; the event cache, which only logs its own failure, included.
TEST_F(SignOutWipe, AFileThatStaysShowsTheWarning) {
  // `step` is the name expected in brackets at the end of the logged error, which tells which part
  // of the wipe failed.
  struct Row {
    const char* name;
    std::filesystem::path file;
    const char* step;
  };
  const std::vector<Row> rows{
      {"event cache", Vorna::SharedKeys::appGroupFileURL("allEvents.json"), "event cache"},
      {"assistant thread", Vorna::SharedKeys::appGroupFileURL("aiChatThread.json"), "assistant thread"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::create_directories(row.file);
    // The content is what makes the removal fail, because an empty folder could be removed just
    // like a file.
    Platform::writeFileAtomically(row.file / "inside", "x");
    Platform::LogRecorder recorder;
    await(users.deleteAllLocalData());
    const auto shown = Platform::Shared(Vorna::SharedKeys::warning).value();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Not all local data could be deleted");
    const auto errors = recorder.entries("UserDatabase");
    // A single error means that the other steps of the wipe went through despite this one.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].message.ends_with(std::string("(") + row.step + ")")) << errors[0].message;
    // Both resets keep the rows apart: a folder left in place would add a second error to the next
    // wipe, and a warning left set would satisfy the next check without being shown again.
    std::filesystem::remove_all(row.file);
    Platform::Shared(Vorna::SharedKeys::warning).set(std::nullopt);
  }
}

// A store step that fails no longer keeps the later kinds on the device.
TEST_F(SignOutWipe, AFailingStepIsLoggedAndTheOtherStepsStillRun) {
  auto withoutProjects = Vorna::Testing::storeWithoutProjects();
  // Replacing the store in the process defaults is what points the wipe at this database instead
  // of the fixture's `db`, so it has to happen before the wipe runs.
  auto values = Platform::DependencyValues::processDefault();
  values.set<Vorna::SwiftDataKey>(withoutProjects);
  Platform::DependencyValues::setProcessDefault(values);
  await(withoutProjects->addTask(makeTask("T")));
  await(withoutProjects->addSection(makeSection("S", "P")));
  await(withoutProjects->addArea(makeArea("A")));
  await(withoutProjects->addUserInfo(record("u")));
  await(withoutProjects->addTag(ZelCore::UserTag("t", "Tag", "FF0000", Platform::Date(1))));
  Platform::writeFileAtomically(Vorna::SharedKeys::appGroupFileURL("allEvents.json"), "[]");
  Platform::Shared(Vorna::SharedKeys::allProjects).set({makeProject("P")});

  Platform::LogRecorder recorder;
  await(users.deleteAllLocalData());
  // The tasks and the kinds below must be gone although the project step fails in the same wipe.
  EXPECT_EQ(countOf<Vorna::SDTaskDo>(*withoutProjects), 0u);
  EXPECT_EQ(countOf<Vorna::SDProjectSection>(*withoutProjects), 0u);
  EXPECT_EQ(countOf<Vorna::SDArea>(*withoutProjects), 0u);
  EXPECT_EQ(countOf<Vorna::SDUserInfo>(*withoutProjects), 0u);
  EXPECT_EQ(countOf<Vorna::SDUserTag>(*withoutProjects), 0u);
  EXPECT_FALSE(std::filesystem::exists(Vorna::SharedKeys::appGroupFileURL("allEvents.json")));
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allProjects).value().size(), 1u);  // its step failed
  const auto errors = recorder.entries("UserDatabase");
  ASSERT_EQ(errors.size(), 1u);
  // The cause is masked as <private> in the message, so the step name in brackets is what
  // identifies the failure.
  EXPECT_TRUE(errors[0].message.starts_with("Error deleting all local data during sign out: <private> (projects)"))
      << errors[0].message;
  // The user sees the same warning for a failed store step as for a file that could not be
  // removed.
  const auto shown = Platform::Shared(Vorna::SharedKeys::warning).value();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Not all local data could be deleted");
}

}  // namespace
