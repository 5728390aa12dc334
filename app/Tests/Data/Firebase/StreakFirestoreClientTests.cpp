#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/DailyProgressDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakFirestoreClient.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/JsonError.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Timestamp;
using Platform::Cloud::Value;

TEST(StreakDocumentFormats, GoldenDocumentsPassBothWays) {
  const Map streak{{"id", "u1"},
                   {"userID", "u1"},
                   {"currentCount", std::int64_t{3}},
                   {"bestCount", std::int64_t{10}},
                   {"lastStreakDate", Timestamp{1'700'000'000, 0}},
                   {"threshold", std::int64_t{2}},
                   {"createdAt", Timestamp{1'700'000'100, 250'000}},
                   {"updatedAt", Timestamp{1'700'000'100, 250'000}},
                   {"isEncrypted", true}};
  EXPECT_EQ(StreakDocument::decode(streak).encode(), streak);
  Map bare = streak;
  bare.erase("lastStreakDate");
  bare.erase("updatedAt");
  EXPECT_EQ(StreakDocument::decode(bare).encode(), bare);
  EXPECT_FALSE(StreakDocument::decode(bare).lastStreakDate);

  const Map day{{"id", "D1"},
                {"userID", "u1"},
                {"date", Timestamp{1'700'000'000, 0}},
                {"tasksCompleted", std::int64_t{4}},
                {"createdAt", Timestamp{1'700'000'100, 0}},
                {"isEncrypted", true}};
  EXPECT_EQ(DailyProgressDocument::decode(day).encode(), day);

  // Every always-written key is required; a count is an integer and a date a timestamp.
  for (const char* key : {"id", "userID", "currentCount", "bestCount", "threshold", "createdAt", "isEncrypted"}) {
    Map missing = streak;
    missing.erase(key);
    EXPECT_THROW((void)StreakDocument::decode(missing), Platform::JsonError) << key;
  }
  for (const char* key : {"id", "userID", "date", "tasksCompleted", "createdAt", "isEncrypted"}) {
    Map missing = day;
    missing.erase(key);
    EXPECT_THROW((void)DailyProgressDocument::decode(missing), Platform::JsonError) << key;
  }
  Map doubleCount = streak;
  doubleCount["currentCount"] = 3.0;
  EXPECT_THROW((void)StreakDocument::decode(doubleCount), Platform::JsonError);
  Map numberDate = day;
  numberDate["date"] = 1'700'000'000.0;
  EXPECT_THROW((void)DailyProgressDocument::decode(numberDate), Platform::JsonError);

  // The upload form writes the user id for the streak's own id, and the day's date as it stands.
  const auto upload = StreakDocument::of(Streak("local-uuid", 1, 2, std::nullopt, 1), "u1", Platform::Date(5));
  EXPECT_EQ(upload.id, "u1");
  EXPECT_EQ(upload.streak().id, "u1");
}

struct StreakClientTest : CloudAccountFixture {
  std::shared_ptr<StreakFirestoreClient> client = StreakFirestoreClient::live();
  Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();

  Platform::Date today() const { return calendar.startOfDay(Platform::Date::now()); }
  Platform::Date daysAgo(int days, double hours = 0) const {
    return Platform::Date(calendar.dateByAdding(Platform::Calendar::Component::day, -days, today())
                              ->timeIntervalSinceReferenceDate() +
                          hours * 3600);
  }
  void flush() { ASSERT_TRUE(run(database->waitForPendingWrites(10s))); }

  // A day record as another device writes it.
  void putDay(const std::string& id, Platform::Date date, std::int64_t count, bool flagged = true) {
    auto document = DailyProgressDocument::of(DailyProgress(id, date, count), uid, Platform::Date(1));
    document.date = date;  // not moved to the start of its day
    document.isEncrypted = flagged;
    documents.putDocument(DocPath("dailyProgresses", id), document.encode());
  }
  void putStreak(std::int64_t current, std::int64_t best, std::optional<Platform::Date> last, std::int64_t threshold) {
    auto document = StreakDocument::of(Streak("x", current, best, last, threshold), uid, Platform::Date(1));
    document.encryptFields();
    documents.putDocument(DocPath("streaks", uid), document.encode());
  }
  std::optional<std::int64_t> cloudCount(const std::string& id) {
    const auto document = documents.document(DocPath("dailyProgresses", id));
    if (!document) return std::nullopt;
    return *document->at("tasksCompleted").get<std::int64_t>();
  }
  std::optional<DailyProgress> storedDay(Platform::Date date) { return run(store->fetchDailyProgress(date)); }
};

// The gate, the user and the recovery code: each operation's answer and whether anything was
// written. With nothing in the cloud the streak read asks for no code; the day read always does.
TEST_F(StreakClientTest, GateUserAndCodeRules) {
  enum class State { gateOff, noUser, noCode };
  enum class Answer { nothing, noRecoveryCode };
  using Operation = std::function<void(StreakFirestoreClient&)>;
  const std::pair<const char*, Operation> operations[] = {
      {"upload streak", [](StreakFirestoreClient& c) { Platform::Testing::run(c.uploadStreak(Streak::fresh())); }},
      {"upload day",
       [](StreakFirestoreClient& c) { Platform::Testing::run(c.uploadDailyProgress(DailyProgress("N1", Platform::Date::now(), 1))); }},
      {"fetch streak", [](StreakFirestoreClient& c) { EXPECT_FALSE(Platform::Testing::run(c.fetchStreak())); }},
      {"fetch days",
       [](StreakFirestoreClient& c) { EXPECT_TRUE(Platform::Testing::run(c.fetchDailyProgressHistory(366)).empty()); }},
      {"delete days", [](StreakFirestoreClient& c) { Platform::Testing::run(c.deleteDailyProgresses(Platform::Date::now())); }},
      {"pull", [](StreakFirestoreClient& c) { Platform::Testing::run(c.syncStreak()); }},
      {"push", [](StreakFirestoreClient& c) { Platform::Testing::run(c.syncLocalChanges()); }},
  };
  // Rows: operation; columns: gate off, no user, no code.
  const Answer expected[][3] = {
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::nothing},
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::nothing},
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
  };
  run(store->addDailyProgress(DailyProgress("L1", daysAgo(1), 2)));
  for (std::size_t row = 0; row < std::size(operations); ++row) {
    for (const State state : {State::gateOff, State::noUser, State::noCode}) {
      SCOPED_TRACE(std::string(operations[row].first) + " / " + std::to_string(static_cast<int>(state)));
      setCloudSync(state != State::gateOff);
      if (state == State::noUser) signOut();
      else publishSignIn(state == State::noCode ? "" : recoveryCode);
      const int commits = documents.commitCalls();
      Answer answer = Answer::nothing;
      try {
        operations[row].second(*client);
      } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), FirestoreError(FirestoreError::Code::noRecoveryCode).what());
        answer = Answer::noRecoveryCode;
      }
      EXPECT_EQ(answer, expected[row][static_cast<int>(state)]);
      EXPECT_EQ(documents.commitCalls(), commits);
      EXPECT_TRUE(storedDay(daysAgo(1)));  // no closed or failed pull deletes a day
    }
  }
}

// The reads: the window's bounds, one entry per day (the later in the read's order), counts
// clamped to 1 ... 366; the first streak document decides; one unreadable day fails the read.
TEST_F(StreakClientTest, ReadsKeepToTheirWindowAndRules) {
  putDay("LATER-TODAY", Platform::Date(today().timeIntervalSinceReferenceDate() + 10 * 3600), 9);
  putDay("TODAY", today(), 1);
  putDay("YESTERDAY", daysAgo(1, 10), 2);
  putDay("OLD", daysAgo(400), 3);
  putStreak(3, 10, daysAgo(1), 2);

  for (const std::int64_t days : {0, -5, 1}) {
    const auto history = run(client->fetchDailyProgressHistory(days));
    ASSERT_EQ(history.size(), 1u) << days;
    EXPECT_EQ(history[0].id, "TODAY");
  }
  const auto two = run(client->fetchDailyProgressHistory(2));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].id, "YESTERDAY");
  EXPECT_EQ(two[1].date, daysAgo(1));
  EXPECT_EQ(run(client->fetchDailyProgressHistory(1000)).size(), 2u);

  const auto streak = run(client->fetchStreak());
  ASSERT_TRUE(streak);
  EXPECT_EQ(*streak, Streak(uid, 3, 10, daysAgo(1), 2));

  documents.putDocument(DocPath("dailyProgresses", "BROKEN"),
                        Map{{"id", "BROKEN"}, {"userID", uid}, {"date", Timestamp::fromDate(daysAgo(2))}});
  try {
    (void)run(client->fetchDailyProgressHistory(366));
    ADD_FAILURE() << "an unreadable day was read";
  } catch (const std::exception& error) {  // errors cross the test runner as their text
    EXPECT_NE(std::string(error.what()).find("tasksCompleted"), std::string::npos) << error.what();
  }
}

// Uploads replace the whole document under the user id (streak) and the record id (day), flagged;
// a day deletion takes every document of that day and no other.
TEST_F(StreakClientTest, UploadsAndTheDayDeletion) {
  run(client->uploadStreak(Streak("local-uuid", 4, 6, std::nullopt, 1)));
  run(client->uploadDailyProgress(DailyProgress("D1", daysAgo(1), 5)));
  flush();
  const auto streak = *documents.document(DocPath("streaks", uid));
  EXPECT_EQ(streak.at("id"), Value(uid));
  EXPECT_EQ(streak.at("currentCount"), Value(std::int64_t{4}));
  EXPECT_EQ(streak.at("isEncrypted"), Value(true));
  EXPECT_FALSE(streak.contains("lastStreakDate"));
  EXPECT_EQ(cloudCount("D1"), 5);

  putDay("D2", daysAgo(1, 20), 1);  // the same day from another device
  putDay("D3", daysAgo(2, 23.5), 1);
  putDay("D4", today(), 1);
  run(client->deleteDailyProgresses(daysAgo(1, 15.5)));
  EXPECT_FALSE(cloudCount("D1"));
  EXPECT_FALSE(cloudCount("D2"));
  EXPECT_TRUE(cloudCount("D3"));
  EXPECT_TRUE(cloudCount("D4"));
}

// The push: the streak only when the cloud's differs, merged by the higher counts with the cloud's
// date and threshold, the local streak left alone; then every stored day.
TEST_F(StreakClientTest, PushMergesTheStreakAndUploadsEveryDay) {
  run(store->addStreak(Streak("local", 5, 7, daysAgo(3), 1)));
  run(store->addDailyProgress(DailyProgress("L1", daysAgo(1), 2)));
  run(store->addDailyProgress(DailyProgress("L2", daysAgo(0), 3)));
  run(client->syncLocalChanges());
  flush();
  EXPECT_FALSE(documents.document(DocPath("streaks", uid)));  // no cloud streak: none uploaded
  EXPECT_EQ(cloudCount("L1"), 2);
  EXPECT_EQ(cloudCount("L2"), 3);

  putStreak(3, 10, daysAgo(1), 2);
  run(client->syncLocalChanges());
  flush();
  const auto pushed = StreakDocument::decode(*documents.document(DocPath("streaks", uid))).streak();
  EXPECT_EQ(pushed, Streak(uid, 5, 10, daysAgo(1), 2));
  EXPECT_EQ(run(store->fetchStreak()), Streak("local", 5, 7, daysAgo(3), 1));
}

// The pull: the streak merged by the higher counts and published; the cloud's count of a day wins;
// a stored day deleted in the cloud goes, one the cloud never knew is kept and uploaded; the
// history is what the store holds afterwards.
TEST_F(StreakClientTest, PullDeletesADayOnlyOnEvidenceAndUploadsTheRest) {
  putStreak(3, 10, std::nullopt, 2);
  putDay("CLOUD", daysAgo(1), 1);
  putDay("GONE", daysAgo(2), 4);
  (void)run(client->fetchDailyProgressHistory(366));  // this device has seen both documents
  documents.deleteDocument(DocPath("dailyProgresses", "GONE"));
  run(store->addStreak(Streak("local", 5, 7, daysAgo(0), 1)));
  run(store->addDailyProgress(DailyProgress("MINE", daysAgo(1), 6)));
  run(store->addDailyProgress(DailyProgress("GONE", daysAgo(2), 4)));
  run(store->addDailyProgress(DailyProgress("OFFLINE", daysAgo(3), 2)));  // made while sync was off

  run(client->syncStreak());
  flush();
  const auto merged = Streak(uid, 5, 10, daysAgo(0), 2);
  EXPECT_EQ(run(store->fetchStreak()), merged);
  EXPECT_EQ(Platform::Shared{SharedKeys::currentStreak}.value(), merged);
  const auto yesterday = storedDay(daysAgo(1));
  ASSERT_TRUE(yesterday);
  EXPECT_EQ(yesterday->tasksCompleted, 1);  // the cloud's count, though lower
  EXPECT_EQ(yesterday->id, "CLOUD");
  EXPECT_FALSE(storedDay(daysAgo(2)));
  EXPECT_TRUE(storedDay(daysAgo(3)));
  EXPECT_EQ(cloudCount("OFFLINE"), 2);
  const auto history = Platform::Shared{SharedKeys::dailyProgressHistory}.value();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].id, "CLOUD");
  EXPECT_EQ(history[1].id, "OFFLINE");
}

// Offline the server read fails: the pull fails at once and no stored day is touched, though the
// cloud would look empty from the cache.
TEST_F(StreakClientTest, PullOfflineFailsAndDeletesNothing) {
  run(store->addDailyProgress(DailyProgress("L1", daysAgo(1), 2)));
  Platform::Shared{SharedKeys::dailyProgressHistory}.set({DailyProgress("L1", daysAgo(1), 2)});
  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                     Platform::Cloud::CloudError::Code::unavailable, 100);
  EXPECT_THROW(run(client->syncStreak()), Platform::Cloud::CloudError);
  EXPECT_TRUE(storedDay(daysAgo(1)));
  EXPECT_EQ(Platform::Shared{SharedKeys::dailyProgressHistory}.value().size(), 1u);
}

// Another device's streak and days reach this device through the listeners (an unflagged day and
// one before the window are not applied). Its removal of its record of a day deletes only the
// stored record carrying that id: this device's own cloud document of the day stays. A removed
// streak document only logs.
TEST_F(StreakClientTest, ListenersApplyAnotherDevicesChangesWithoutCascading) {
  auto streakRegistration = run(client->startStreakListening());
  auto dayRegistration = run(client->startDailyProgressListening());
  ASSERT_TRUE(streakRegistration && dayRegistration);
  run(store->addDailyProgress(DailyProgress("MINE", daysAgo(1), 3)));
  run(client->uploadDailyProgress(DailyProgress("MINE", daysAgo(1), 3)));
  flush();

  putStreak(4, 9, daysAgo(1), 1);
  putDay("THEIRS", daysAgo(1, 12), 5);
  putDay("ONLY-THERE", daysAgo(4), 2);
  putDay("UNFLAGGED", daysAgo(5), 7, false);
  putDay("TOO-OLD", daysAgo(31), 1);
  EXPECT_TRUE(eventually([&] {
    const auto streak = Platform::Shared{SharedKeys::currentStreak}.value();
    const auto history = Platform::Shared{SharedKeys::dailyProgressHistory}.value();
    return streak.id == uid && streak.bestCount == 9 && history.size() == 2 && history[0].tasksCompleted == 5;
  }));
  settle(*database);
  const auto history = Platform::Shared{SharedKeys::dailyProgressHistory}.value();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].tasksCompleted, 5);  // the remote count of yesterday
  EXPECT_EQ(history[0].date, daysAgo(1));
  EXPECT_EQ(history[1].date, daysAgo(4));
  EXPECT_EQ(storedDay(daysAgo(1))->tasksCompleted, 5);
  EXPECT_FALSE(storedDay(daysAgo(4)));  // a day with no stored record reaches only the history

  Platform::LogRecorder logs;
  documents.deleteDocument(DocPath("dailyProgresses", "THEIRS"));
  documents.deleteDocument(DocPath("dailyProgresses", "ONLY-THERE"));
  documents.deleteDocument(DocPath("streaks", uid));
  EXPECT_TRUE(eventually([&] { return Platform::Shared{SharedKeys::dailyProgressHistory}.value().empty(); }));
  EXPECT_TRUE(eventually([&] { return logged(logs, "Firestore streak was deleted on the server"); }));
  settle(*database);
  EXPECT_FALSE(storedDay(daysAgo(1)));  // the stored record had taken the remote record's id
  EXPECT_EQ(cloudCount("MINE"), 3);     // this device's document of the day stays
  EXPECT_EQ(Platform::Shared{SharedKeys::currentStreak}.value().bestCount, 9);

  setCloudSync(false);
  EXPECT_FALSE(run(client->startStreakListening()));
  EXPECT_FALSE(run(client->startDailyProgressListening()));
}

}  // namespace
}  // namespace Vorna::CloudTesting
